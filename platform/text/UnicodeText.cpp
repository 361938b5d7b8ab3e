/*
 * Works on UTF-8 text by decoding it to ICU's UTF-16 strings, changing or walking it there and
 * encoding the result back. Several functions test for ASCII first and then answer from the bytes
 * alone, with the result ICU would give. The grapheme functions share one break iterator per
 * thread, which keeps its text and position between calls, so each call must set its own text
 * before moving it. Where ICU supplies no normalizer or iterator, they return a plainer result
 * instead of failing.
 */
#include "platform/text/UnicodeText.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace corvanta::text {
namespace {

icu::UnicodeString decoded(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

std::string encoded(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

// Break iterators are not safe to share between threads; each thread keeps its own.
icu::BreakIterator* characterBreaks() {
    // Creation is tried once per thread; a failure leaves null for the rest of that thread's life,
    // so callers test for it.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(created) : nullptr;
    }();
    return iterator.get();
}

}  // namespace

bool isASCII(std::string_view text) {
    // Eight bytes at a time, without a branch per byte: paths are long, and nearly always ASCII.
    std::uint64_t bits = 0;
    std::size_t index = 0;
    for (; index + sizeof bits <= text.size(); index += sizeof bits) {
        std::uint64_t word;
        // Copied rather than read through a cast pointer, since the text may start at any address.
        std::memcpy(&word, text.data() + index, sizeof word);
        bits |= word;
    }
    // The last one to seven bytes all land in the lowest byte of `bits`, which the mask below also
    // covers.
    for (; index < text.size(); ++index) bits |= static_cast<unsigned char>(text[index]);
    // One 0x80 for each byte of the word: "é" is C3 A9, so its top bits survive the mask. Empty
    // text leaves zero and counts as ASCII.
    return (bits & 0x8080808080808080ull) == 0;
}

std::string lowercased(std::string_view text) {
    // Root-locale lower-casing of ASCII changes only A–Z, and names are mostly ASCII.
    if (isASCII(text)) {
        std::string lower(text);
        for (char& c : lower) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return lower;
    }
    icu::UnicodeString unicode = decoded(text);
    unicode.toLower(icu::Locale::getRoot());
    return encoded(unicode);
}

std::string uppercased(std::string_view text) {
    icu::UnicodeString unicode = decoded(text);
    unicode.toUpper(icu::Locale::getRoot());
    return encoded(unicode);
}

std::string nfc(std::string_view text) {
    // ASCII text is already composed.
    if (isASCII(text)) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    // Still decoded and encoded, so that invalid bytes become U+FFFD here as they do when
    // composing succeeds.
    if (U_FAILURE(status)) return encoded(decoded(text));
    const icu::UnicodeString composed = normalizer->normalize(decoded(text), status);
    return U_SUCCESS(status) ? encoded(composed) : encoded(decoded(text));
}

// Equal bytes settle it without normalizing. Otherwise "é" as one scalar and as "e" with U+0301
// both compose to C3 A9 and match.
bool canonicallyEqual(std::string_view a, std::string_view b) { return a == b || nfc(a) == nfc(b); }

std::u32string scalars(std::string_view text) {
    const icu::UnicodeString unicode = decoded(text);
    std::u32string result;
    result.reserve(static_cast<std::size_t>(unicode.length()));
    // Steps by scalar, not by UTF-16 unit: U+1F600 takes two units, so the index goes from 0 to 2
    // and one scalar is added.
    for (std::int32_t i = 0; i < unicode.length(); i = unicode.moveIndex32(i, 1)) {
        result.push_back(static_cast<char32_t>(unicode.char32At(i)));
    }
    return result;
}

std::string utf8(std::u32string_view scalars) {
    icu::UnicodeString unicode;
    for (const char32_t scalar : scalars) unicode.append(static_cast<UChar32>(scalar));
    return encoded(unicode);
}

// The macro turns the scalar's one category into a single bit, so one mask tests all the letter
// categories together.
bool isLetter(char32_t scalar) { return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & U_GC_L_MASK) != 0; }
bool isMark(char32_t scalar) { return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & U_GC_M_MASK) != 0; }
bool isNumber(char32_t scalar) { return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & U_GC_N_MASK) != 0; }
bool isAlphanumeric(char32_t scalar) { return isLetter(scalar) || isMark(scalar) || isNumber(scalar); }

std::vector<std::string> graphemes(std::string_view text) {
    const icu::UnicodeString unicode = decoded(text);
    std::vector<std::string> result;
    icu::BreakIterator* breaks = characterBreaks();
    // Without an iterator each scalar stands as its own character, as in graphemeCount.
    if (!breaks) {
        for (const char32_t scalar : scalars(text)) result.push_back(utf8(std::u32string(1, scalar)));
        return result;
    }
    // The iterator refers to `unicode` rather than owning a copy, so the string must outlive the
    // loop.
    breaks->setText(unicode);
    std::int32_t start = breaks->first();
    // Each pair of neighbouring boundaries encloses one character: "e", U+0301, "a" has boundaries
    // 0, 2 and 3, giving two. Empty text has no second boundary and gives none.
    for (std::int32_t end = breaks->next(); end != icu::BreakIterator::DONE; start = end, end = breaks->next()) {
        result.push_back(encoded(icu::UnicodeString(unicode, start, end - start)));
    }
    return result;
}

std::size_t graphemeCount(std::string_view text) {
    // In ASCII only a carriage return followed by a line feed makes one character of two.
    if (isASCII(text)) {
        std::size_t count = text.size();
        // Each pair takes one off: "a\r\nb" has four bytes and counts three.
        for (std::size_t index = 1; index < text.size(); ++index)
            if (text[index - 1] == '\r' && text[index] == '\n') --count;
        return count;
    }
    const icu::UnicodeString unicode = decoded(text);
    icu::BreakIterator* breaks = characterBreaks();
    if (!breaks) return static_cast<std::size_t>(unicode.countChar32());
    breaks->setText(unicode);
    std::size_t count = 0;
    // The boundary at 0 opens the first character and is not counted; each later one closes a
    // character.
    breaks->first();
    while (breaks->next() != icu::BreakIterator::DONE) ++count;
    return count;
}

}  // namespace corvanta::text
