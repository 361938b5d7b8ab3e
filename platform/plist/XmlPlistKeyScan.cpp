/*
 * Walks an XML property list once from left to right and collects the strings under the asked root
 * keys, giving up with no result at the first thing it does not recognise. After the fixed header,
 * dictionaryEntries, value and arrayItems call each other to follow the nesting, all moving one
 * shared cursor forward. Values that were not asked for are stepped over: their tags must match,
 * but the text of numbers, dates and data is not interpreted.
 */
#include "platform/plist/XmlPlistKeyScan.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>

namespace corvanta {
namespace {

// Matched byte for byte. Both this and the doctype may be absent, but one written differently
// stays unskipped, so the test for the plist tag fails and the scan gives up.
constexpr std::string_view declaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";
constexpr std::string_view doctype =
    R"(<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">)";
// Deeper lists are left to the full parser and its own limit.
constexpr std::size_t deepestNesting = 32;
// Counts the characters between '&' and ';', here 8. A reference padded with zeros, such as
// "&#x0010FFFF;" with 10, is refused though its value would be allowed.
constexpr std::size_t longestReference = std::string_view("#x10FFFF").size();

// An element that holds only text. Where references are not allowed, a single '&' in the text ends
// the scan.
struct Scalar {
    std::string_view open;
    std::string_view close;
    bool mayHoldReferences;
};
constexpr Scalar scalars[] = {{"<string>", "</string>", true},
                              {"<integer>", "</integer>", false},
                              {"<real>", "</real>", false},
                              {"<date>", "</date>", false},
                              {"<data>", "</data>", false}};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Only the code points every reader treats alike: no NUL, other controls or surrogates.
std::optional<std::uint32_t> referencedCodePoint(std::string_view digits) {
    int base = 10;
    if (digits.starts_with('x')) {
        base = 16;
        digits.remove_prefix(1);
    }
    std::uint32_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value, base);
    // The whole text must be a number: "12z" stops early, an empty one has no digits, and a value
    // beyond 32 bits reports an error.
    if (digits.empty() || error != std::errc{} || stop != end) return std::nullopt;
    const bool allowed = value == 0x9 || value == 0xA || value == 0xD ||
                         (value >= 0x20 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF));
    return allowed ? std::optional(value) : std::nullopt;
}

// U+20AC takes two continuation bytes: the lead is 0xE0 | 0x2 = 0xE2, then come 0x82 and 0xAC. The
// caller must pass a valid code point, since no range is checked here.
void appendUtf8(std::string& out, std::uint32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
        return;
    }
    const int continuations = point < 0x800 ? 1 : point < 0x10000 ? 2 : 3;
    constexpr std::uint8_t leads[] = {0, 0xC0, 0xE0, 0xF0};
    out += static_cast<char>(leads[continuations] | (point >> (6 * continuations)));
    for (int shift = 6 * (continuations - 1); shift >= 0; shift -= 6)
        out += static_cast<char>(0x80 | ((point >> shift) & 0x3F));
}

// The text with its five named entities and numeric references decoded; absent on any other '&'.
std::optional<std::string> decodedText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t reference = text.find('&', at);
        // With no '&' left, reference is npos and this appends the whole rest, so it has to come
        // before the break.
        out.append(text.substr(at, reference - at));
        if (reference == std::string_view::npos) break;
        const std::size_t end = text.find(';', reference);
        // The cap also catches a bare '&' whose next ';' belongs to text much further on.
        if (end == std::string_view::npos || end - reference - 1 > longestReference) return std::nullopt;
        const std::string_view name = text.substr(reference + 1, end - reference - 1);
        at = end + 1;
        if (name == "amp") out += '&';
        else if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else if (!name.starts_with('#')) return std::nullopt;
        else if (const auto point = referencedCodePoint(name.substr(1))) appendUtf8(out, *point);
        else return std::nullopt;
    }
    return out;
}

// Good for one run: the cursor is not reset and the found entries are moved out at the end.
class KeyScan {
public:
    KeyScan(std::string_view bytes, std::span<const char* const> keys) : bytes_(bytes), keys_(keys) {}

    std::optional<PlistValue::Dictionary> run() {
        skipSpace();
        // The results of these two skips are ignored because both header parts are optional.
        skip(declaration);
        skipSpace();
        skip(doctype);
        skipSpace();
        if (!skip(R"(<plist version="1.0">)") && !skip("<plist>")) return std::nullopt;
        skipSpace();
        if (!skip("<dict>") || !dictionaryEntries(1, true)) return std::nullopt;
        skipSpace();
        if (!skip("</plist>")) return std::nullopt;
        skipSpace();
        // Anything but white space after the closing tag leaves the list to the full parser.
        if (at_ != bytes_.size()) return std::nullopt;
        return std::move(found_);
    }

private:
    void skipSpace() {
        while (at_ < bytes_.size() && isSpace(bytes_[at_])) ++at_;
    }

    bool skip(std::string_view literal) {
        if (bytes_.substr(at_).starts_with(literal)) {
            at_ += literal.size();
            return true;
        }
        return false;
    }

    // The character data up to the next '<', which must open `closing`; a NUL byte is left to the full parser.
    std::optional<std::string_view> textClosedBy(std::string_view closing) {
        // Comments, CDATA and nested elements also start with '<', so they fail the test for the
        // closing tag. The cursor moves only on success.
        const std::size_t end = bytes_.find('<', at_);
        if (end == std::string_view::npos || !bytes_.substr(end).starts_with(closing)) return std::nullopt;
        const std::string_view text = bytes_.substr(at_, end - at_);
        if (text.find('\0') != std::string_view::npos) return std::nullopt;
        at_ = end + closing.size();
        return text;
    }

    // Entries up to and including "</dict>"; of the root dictionary the asked strings are kept.
    bool dictionaryEntries(std::size_t depth, bool isRoot) {
        for (;;) {
            skipSpace();
            if (skip("</dict>")) return true;
            if (!skip("<key>")) return false;
            const auto rawKey = textClosedBy("</key>");
            if (!rawKey) return false;
            std::optional<std::string> decodedKey;
            // Most keys need no decoding and are used in place. When one does, decodedKey owns the
            // text that key points to and must live as long as key.
            if (rawKey->find('&') != std::string_view::npos && !(decodedKey = decodedText(*rawKey))) return false;
            const std::string_view key = decodedKey ? std::string_view(*decodedKey) : *rawKey;
            skipSpace();
            // Keys are compared after decoding, so "A&amp;B" matches an asked "A&B". An entry of
            // the same name in a nested dictionary is not considered.
            const bool asked = isRoot && std::any_of(keys_.begin(), keys_.end(),
                                                     [&](const char* wanted) { return key == wanted; });
            if (!(asked ? keptString(key) : value(depth))) return false;
        }
    }

    bool keptString(std::string_view key) {
        if (!skip("<string>")) return false;
        const auto raw = textClosedBy("</string>");
        if (!raw) return false;
        auto text = decodedText(*raw);
        // emplace refuses a key already found, so a repeated asked key ends the scan instead of
        // picking one of its values.
        return text && found_.emplace(std::string(key), std::move(*text)).second;
    }

    bool value(std::size_t depth) {
        // Root values stand at depth 1 and each container adds one, which bounds the recursion.
        if (depth >= deepestNesting) return false;
        for (const Scalar& scalar : scalars) {
            if (!skip(scalar.open)) continue;
            const auto raw = textClosedBy(scalar.close);
            if (!raw || raw->find('&') == std::string_view::npos) return raw.has_value();
            // The decoded text is thrown away; decoding only proves that each reference is one
            // this scan accepts.
            return scalar.mayHoldReferences && decodedText(*raw).has_value();
        }
        if (skip("<true/>") || skip("<false/>")) return true;
        if (skip("<dict>")) return dictionaryEntries(depth + 1, false);
        if (skip("<array>")) return arrayItems(depth + 1);
        // Empty-element forms such as "<dict/>" or "<string/>" end up here too and go to the full
        // parser.
        return false;
    }

    bool arrayItems(std::size_t depth) {
        for (;;) {
            skipSpace();
            if (skip("</array>")) return true;
            if (!value(depth)) return false;
        }
    }

    std::string_view bytes_;
    std::span<const char* const> keys_;
    // Never passes the end of bytes_, which skip relies on: substr throws for a start beyond the
    // end.
    std::size_t at_ = 0;
    PlistValue::Dictionary found_;
};

}  // namespace

std::optional<PlistValue::Dictionary> scanXmlPlistStrings(std::string_view bytes, std::span<const char* const> keys) {
    return KeyScan(bytes, keys).run();
}

}  // namespace corvanta
