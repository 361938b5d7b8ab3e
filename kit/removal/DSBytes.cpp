#include "kit/removal/DSBytes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace corvanta {
namespace {

// Fills `buffer` from `offset`; false when the file ends first or reading fails.
bool readFully(int fd, std::uint64_t offset, std::string& buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t n = ::pread(fd, buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<std::string_view> DSBytes::view(std::uint64_t offset, std::size_t count) const {
    if (offset > size_ || count > size_ - offset) return std::nullopt;
    if (fd_ < 0) return bytes_.substr(static_cast<std::size_t>(offset), count);
    return fileView(offset, count);
}

std::optional<std::string_view> DSBytes::fileView(std::uint64_t offset, std::size_t count) const {
    if (offset >= windowStart_ && offset + count <= windowStart_ + window_.size())
        return std::string_view(window_).substr(static_cast<std::size_t>(offset - windowStart_), count);
    if (count > largestView) return std::nullopt;
    // Windows start at multiples of their size, so that a block of the file (aligned to its own
    // size, at most a window) lies in one.
    const std::uint64_t start = count <= windowBytes ? offset / windowBytes * windowBytes : offset;
    const std::uint64_t end = std::max<std::uint64_t>(offset + count, std::min(start + windowBytes, size_));
    window_.assign(static_cast<std::size_t>(end - start), '\0');
    windowStart_ = start;
    if (!readFully(fd_, start, window_)) {
        window_.clear();
        return std::nullopt;
    }
    return std::string_view(window_).substr(static_cast<std::size_t>(offset - start), count);
}

}  // namespace corvanta
