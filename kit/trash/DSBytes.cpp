#include "kit/trash/DSBytes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace corvanta {
namespace {

// Fills `size` bytes of `buffer` from `offset`; false when the file ends first or reading fails.
bool readFully(int fd, std::uint64_t offset, char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, buffer + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<std::string_view> DSBytes::fileView(std::uint64_t offset, std::size_t count) const {
    ++uses_;
    const auto held = std::find_if(windows_.begin(), windows_.end(),
                                   [&](const Window& window) { return window.holds(offset, count); });
    if (held != windows_.end()) {
        lastWindow_ = static_cast<std::size_t>(held - windows_.begin());
        held->lastUse = uses_;
        return std::string_view(held->buffer.get() + (offset - held->start), count);
    }
    if (count > largestView) return std::nullopt;
    // Windows start at multiples of their size, so that a block of the file (aligned to its own
    // size, at most a window) lies in one.
    const std::uint64_t start = count <= windowBytes ? offset / windowBytes * windowBytes : offset;
    const std::uint64_t end = std::max<std::uint64_t>(offset + count, std::min(start + windowBytes, size_));
    const auto leastRecent = std::min_element(windows_.begin(), windows_.end(),
                                              [](const Window& a, const Window& b) { return a.lastUse < b.lastUse; });
    lastWindow_ = static_cast<std::size_t>(leastRecent - windows_.begin());
    Window& window = *leastRecent;
    const auto size = static_cast<std::size_t>(end - start);
    // A window grown for one large view shrinks back once it holds an ordinary one.
    if (window.capacity < size || (window.capacity > windowBytes && size <= windowBytes)) {
        window.capacity = std::max(size, windowBytes);
        window.buffer = std::make_unique_for_overwrite<char[]>(window.capacity);
    }
    window.start = start;
    window.lastUse = uses_;
    window.size = readFully(fd_, start, window.buffer.get(), size) ? size : 0;
    if (window.size == 0) return std::nullopt;
    return std::string_view(window.buffer.get() + (offset - start), count);
}

}  // namespace corvanta
