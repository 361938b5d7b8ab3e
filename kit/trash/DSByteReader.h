#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kit/trash/DSBytes.h"
#include "kit/trash/DSStoreError.h"
#include "platform/foundation/Result.h"

namespace corvanta {

// A record's four-character code or value type, held as its bytes so that it is compared in place.
struct FourCharCode {
    std::array<char, 4> bytes;

    static FourCharCode at(const char* bytes) { return {{bytes[0], bytes[1], bytes[2], bytes[3]}}; }

    std::string_view view() const { return {bytes.data(), bytes.size()}; }
    bool isASCII() const { return ((bytes[0] | bytes[1] | bytes[2] | bytes[3]) & 0x80) == 0; }
    // Each byte one character whose code point is the byte value, as UTF-8.
    std::string text() const { return isASCII() ? std::string(view()) : latin1Text(); }

    friend bool operator==(const FourCharCode& code, std::string_view other) { return code.view() == other; }

private:
    std::string latin1Text() const;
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
    // Four bytes, unsigned big-endian. Inline, as are the reads below, since a walk makes several
    // for every record.
    Result<std::uint32_t, DSStoreError> u32() {
        const auto bytes = take(4);
        if (!bytes) return fail(DSStoreError::truncated());
        return bigEndian32(bytes->data());
    }
    // Two codes in a row (a record's code and its value type), checked as one read.
    Result<std::array<FourCharCode, 2>, DSStoreError> codePair() {
        const auto bytes = take(8);
        if (!bytes) return fail(DSStoreError::truncated());
        return std::array<FourCharCode, 2>{FourCharCode::at(bytes->data()), FourCharCode::at(bytes->data() + 4)};
    }
    // `count` bytes, each one character whose code point is the byte value, as UTF-8.
    Result<std::string, DSStoreError> latin1(std::size_t count);
    // `units` UTF-16 big-endian code units as UTF-8 in `text`, replacing what it held (its room is
    // reused); unpaired surrogates become U+FFFD. `text` is left as it was when the units are not all there.
    Result<Done, DSStoreError> utf16BE(std::uint32_t units, std::string& text);
    Result<Done, DSStoreError> skip(std::uint64_t count) {
        if (!advance(count)) return fail(DSStoreError::truncated());
        return Done{};
    }

private:
    static std::uint32_t bigEndian32(const char* bytes) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<std::uint8_t>(bytes[i]);
        return value;
    }

    // The next `count` bytes, advancing past them; none (nothing moved) when they are not all there.
    std::optional<std::string_view> take(std::uint64_t count) {
        if (offset_ < 0 || count > SIZE_MAX) return std::nullopt;
        auto bytes = bytes_.view(static_cast<std::uint64_t>(offset_), static_cast<std::size_t>(count));
        if (bytes) offset_ += static_cast<std::int64_t>(count);
        return bytes;
    }
    // Advances past `count` bytes without reading them; false (nothing moved) when they are not all there.
    bool advance(std::uint64_t count) {
        if (offset_ < 0) return false;
        const auto position = static_cast<std::uint64_t>(offset_);
        if (position > bytes_.size() || count > bytes_.size() - position) return false;
        offset_ += static_cast<std::int64_t>(count);
        return true;
    }

    const DSBytes& bytes_;
    std::int64_t offset_;
};

}  // namespace corvanta
