#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/trash/DSBytes.h"
#include "kit/trash/DSStoreError.h"
#include "platform/foundation/Result.h"

namespace corvanta {

// A record's four-character code or value type, held as its bytes so that it is compared in place.
struct FourCharCode {
    std::array<char, 4> bytes;

    std::string_view view() const { return {bytes.data(), bytes.size()}; }
    // Each byte one character whose code point is the byte value, as UTF-8.
    std::string text() const;

    friend bool operator==(const FourCharCode& code, std::string_view other) { return code.view() == other; }
};

// A cursor over untrusted .DS_Store bytes. Every read checks the offset first and fails with
// `truncated` (leaving the offset where it was) when the offset is negative, the read would pass
// the end, or the bytes cannot be read. The reader does not own the bytes; they must outlive it.
class DSByteReader {
public:
    DSByteReader(const DSBytes& bytes, std::int64_t offset) : bytes_(bytes), offset_(offset) {}

    std::int64_t offset() const { return offset_; }
    std::uint64_t size() const { return bytes_.size(); }

    Result<std::uint8_t, DSStoreError> u8();
    // Four bytes, unsigned big-endian.
    Result<std::uint32_t, DSStoreError> u32();
    Result<FourCharCode, DSStoreError> code();
    // `count` bytes, each one character whose code point is the byte value, as UTF-8.
    Result<std::string, DSStoreError> latin1(std::size_t count);
    // `units` UTF-16 big-endian code units as UTF-8; unpaired surrogates become U+FFFD.
    Result<std::string, DSStoreError> utf16BE(std::uint32_t units);
    Result<Done, DSStoreError> skip(std::uint64_t count);

private:
    // The next `count` bytes, advancing past them; none (nothing moved) when they are not all there.
    std::optional<std::string_view> take(std::uint64_t count);
    // Advances past `count` bytes without reading them; false (nothing moved) when they are not all there.
    bool advance(std::uint64_t count);

    const DSBytes& bytes_;
    std::int64_t offset_;
};

}  // namespace corvanta
