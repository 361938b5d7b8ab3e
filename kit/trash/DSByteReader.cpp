#include "kit/trash/DSByteReader.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/text/UnicodeText.h"

namespace corvanta {
namespace {

void appendUTF8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

constexpr std::uint32_t replacementCharacter = 0xFFFD;

// Over four big-endian UTF-16 units read as one little-endian word: the high bytes and the top bit
// of the low bytes, all zero only when every unit is ASCII.
constexpr std::uint64_t asciiUnitsMask = 0x80FF80FF80FF80FFull;
static_assert(std::endian::native == std::endian::little);

// Each byte one character whose code point is the byte value, as UTF-8.
std::string latin1Text(std::string_view bytes) {
    // Record codes and type names are ASCII, which is its own UTF-8.
    if (text::isASCII(bytes)) return std::string(bytes);
    std::string text;
    text.reserve(bytes.size());
    for (const char byte : bytes) appendUTF8(text, static_cast<std::uint8_t>(byte));
    return text;
}

bool isHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string FourCharCode::latin1Text() const { return corvanta::latin1Text(view()); }

Result<std::uint8_t, DSStoreError> DSByteReader::u8() {
    const auto bytes = take(1);
    if (!bytes) return fail(DSStoreError::truncated());
    return static_cast<std::uint8_t>((*bytes)[0]);
}

Result<std::string, DSStoreError> DSByteReader::latin1(std::size_t count) {
    const auto bytes = take(count);
    if (!bytes) return fail(DSStoreError::truncated());
    return latin1Text(*bytes);
}

Result<Done, DSStoreError> DSByteReader::utf16BE(std::uint32_t units, std::string& text) {
    const auto bytes = take(std::uint64_t{units} * 2);
    if (!bytes) return fail(DSStoreError::truncated());
    const auto unitAt = [&](std::size_t index) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>((*bytes)[2 * index]) << 8 |
                                          static_cast<std::uint8_t>((*bytes)[2 * index + 1]));
    };
    // Names are mostly ASCII, each unit one byte of the text, copied as it is checked.
    text.resize(units);
    std::size_t ascii = 0;
    // Four units at a time: each is ASCII when its high byte is zero and its low byte below 0x80.
    for (; ascii + 4 <= units; ascii += 4) {
        std::uint64_t word;
        std::memcpy(&word, bytes->data() + 2 * ascii, sizeof word);
        if ((word & asciiUnitsMask) != 0) break;
        for (std::size_t i = 0; i < 4; ++i) text[ascii + i] = (*bytes)[2 * (ascii + i) + 1];
    }
    for (; ascii < units; ++ascii) {
        const char low = (*bytes)[2 * ascii + 1];
        if ((*bytes)[2 * ascii] != 0 || static_cast<std::uint8_t>(low) >= 0x80) break;
        text[ascii] = low;
    }
    text.resize(ascii);
    for (std::size_t i = ascii; i < units; ++i) {
        const std::uint32_t unit = unitAt(i);
        if (isHighSurrogate(unit) && i + 1 < units && isLowSurrogate(unitAt(i + 1))) {
            appendUTF8(text, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00));
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            appendUTF8(text, replacementCharacter);
        } else {
            appendUTF8(text, unit);
        }
    }
    return Done{};
}

}  // namespace corvanta
