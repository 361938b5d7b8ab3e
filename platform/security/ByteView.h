#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace corvanta {

enum class ByteOrder { big, little };

// A read-only window on untrusted bytes. Every read names an offset and a length inside the
// window; a read that would leave it answers nothing instead of touching memory outside.
// The view borrows its bytes: the owner must outlive it.
class ByteView {
public:
    ByteView() = default;
    explicit ByteView(std::string_view bytes) : bytes_(bytes) {}

    std::size_t size() const { return bytes_.size(); }
    bool contains(std::size_t offset, std::size_t length) const {
        return offset <= bytes_.size() && length <= bytes_.size() - offset;
    }

    // The sub-window [offset, offset + length), if it lies inside this one.
    std::optional<ByteView> slice(std::size_t offset, std::size_t length) const;
    // The bytes from offset to the end, if offset lies inside (or at the end of) this window.
    std::optional<ByteView> suffix(std::size_t offset) const;
    std::optional<std::uint32_t> uint32At(std::size_t offset, ByteOrder order) const;
    std::optional<std::uint64_t> uint64At(std::size_t offset, ByteOrder order) const;
    // The text from offset up to its terminating NUL, which must lie inside the window.
    std::optional<std::string_view> cStringAt(std::size_t offset) const;

    std::string_view bytes() const { return bytes_; }

private:
    std::string_view bytes_;
};

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// Offset + length without wrapping around; nothing on overflow.
std::optional<std::size_t> checkedAdd(std::uint64_t offset, std::uint64_t length);

}  // namespace corvanta
