#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/removal/DSStoreError.h"
#include "platform/foundation/Result.h"

namespace corvanta {

// A cursor over untrusted .DS_Store bytes. Every read checks the offset first and fails with
// `truncated` (leaving the offset where it was) when the offset is negative or the read would pass the end.
// The reader does not own the bytes; they must outlive it.
class DSByteReader {
public:
    DSByteReader(std::string_view bytes, std::int64_t offset) : bytes_(bytes), offset_(offset) {}

    std::int64_t offset() const { return offset_; }
    std::size_t size() const { return bytes_.size(); }

    Result<std::uint8_t, DSStoreError> u8();
    // Four bytes, unsigned big-endian.
    Result<std::uint32_t, DSStoreError> u32();
    // Four bytes, each one character whose code point is the byte value, as UTF-8.
    Result<std::string, DSStoreError> ascii4();
    // `count` bytes taken the same way as ascii4 takes its four.
    Result<std::string, DSStoreError> latin1(std::size_t count);
    // `units` UTF-16 big-endian code units as UTF-8; unpaired surrogates become U+FFFD.
    Result<std::string, DSStoreError> utf16BE(std::uint32_t units);
    Result<Done, DSStoreError> skip(std::uint64_t count);

private:
    // Sets `start` to the offset and advances past `count` bytes; false (nothing moved) when they are not all there.
    bool take(std::uint64_t count, std::size_t& start);

    std::string_view bytes_;
    std::int64_t offset_;
};

}  // namespace corvanta
