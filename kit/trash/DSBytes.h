#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace corvanta {

// Random access to the bytes of a .DS_Store: held in memory, or read from an open file one window
// at a time, so that a file of any size is parsed in bounded memory. A few windows are kept, so
// that a tree walk going back and forth between a node and its children reads each part once. Not
// safe to share between threads (the windows are a cache).
class DSBytes {
public:
    // Bytes read a window at a time; a single view of the file never holds more than this.
    static constexpr std::size_t windowBytes = 32 * 1024;
    static constexpr std::size_t largestView = 16 * 1024 * 1024;

    // Over bytes that the caller keeps alive.
    explicit DSBytes(std::string_view bytes) : bytes_(bytes), size_(bytes.size()) {}
    // Over the first `size` bytes of the open file `fd`, which the caller keeps open.
    DSBytes(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

    std::uint64_t size() const { return size_; }
    // `count` bytes at `offset`, valid until the next call. None when they do not all lie within
    // size(), or the file cannot give them (read failure, shortened meanwhile, larger than largestView).
    // Inline, as a walk asks for every field of every record.
    std::optional<std::string_view> view(std::uint64_t offset, std::size_t count) const {
        if (offset > size_ || count > size_ - offset) return std::nullopt;
        if (fd_ < 0) return bytes_.substr(static_cast<std::size_t>(offset), count);
        // Reads go on mostly in the window of the read before.
        if (Window& last = windows_[lastWindow_]; last.holds(offset, count)) {
            last.lastUse = ++uses_;
            return std::string_view(last.buffer.get() + (offset - last.start), count);
        }
        return fileView(offset, count);
    }

private:
    // Bytes of the file from `start`; a window's buffer is never cleared before it is read into.
    struct Window {
        std::unique_ptr<char[]> buffer;
        std::size_t capacity = 0;
        std::uint64_t start = 0;
        std::size_t size = 0;
        std::uint64_t lastUse = 0;

        bool holds(std::uint64_t offset, std::size_t count) const {
            return size != 0 && offset >= start && offset + count <= start + size;
        }
    };
    // One per level of a B-tree of ordinary depth.
    static constexpr std::size_t windowCount = 4;

    // The view from another window, or from a window read afresh.
    std::optional<std::string_view> fileView(std::uint64_t offset, std::size_t count) const;

    std::string_view bytes_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    mutable std::array<Window, windowCount> windows_;
    mutable std::uint64_t uses_ = 0;
    mutable std::size_t lastWindow_ = 0;
};

}  // namespace corvanta
