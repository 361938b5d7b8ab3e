/*
 * Parses the brace-and-parenthesis text form of property lists into PlistValue trees. The parse
 * entry point checks the encoding, drops a leading byte order mark and asks the reader for one
 * root value, after which only blanks and comments may remain. The reader moves a single position
 * through the text: value() picks a branch by the next character, and containers call it again for
 * their contents. Errors travel back up as results, and node and depth counts limit the work and
 * the recursion.
 */
#include "platform/plist/OpenStepPlist.h"

#include <string>

#include "platform/security/ByteView.h"

namespace corvanta {
namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr char32_t replacementCharacter = 0xFFFD;

// A space, '=', ';' or ',' is outside this set and so ends an unquoted string.
bool isUnquotedCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '/' || c == ':' || c == '.' || c == '-';
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Gives -1 for anything but a hex digit, so callers test the sign before using the value.
int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Encodes one scalar in one to four bytes. U+00E9 takes two: 0xC0 | 3 = 0xC3, then 0x80 | 0x29 =
// 0xA9. Callers replace unpaired surrogates beforehand, as those have no valid UTF-8 form.
void appendUtf8(std::string& out, char32_t scalar) {
    if (scalar < 0x80) {
        out += static_cast<char>(scalar);
    } else if (scalar < 0x800) {
        out += static_cast<char>(0xC0 | (scalar >> 6));
        out += static_cast<char>(0x80 | (scalar & 0x3F));
    } else if (scalar < 0x10000) {
        out += static_cast<char>(0xE0 | (scalar >> 12));
        out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (scalar & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (scalar >> 18));
        out += static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (scalar & 0x3F));
    }
}

Failure<PlistError> malformed() { return fail(PlistError::malformed); }

// A recursive-descent reader over checked positions; recursion is bounded by limits.maxDepth.
class OpenStepReader {
public:
    OpenStepReader(std::string_view text, PlistStructureLimits limits) : text_(text), limits_(limits) {}

    bool atEnd() const { return position_ >= text_.size(); }
    // Requires that atEnd() is false; it does no check itself.
    char peek() const { return text_[position_]; }

    // Skips blanks, "//" line comments and "/* */" comments; false at an unterminated comment.
    bool skipBlanksAndComments() {
        while (!atEnd()) {
            if (isBlank(peek())) {
                // Comments are recognised only between tokens. An unquoted a//b stays one string,
                // because string() reads straight through slashes.
                ++position_;
            } else if (text_.substr(position_, 2) == "//") {
                const std::size_t end = text_.find('\n', position_);
                // A line comment on the last line may lack its newline and then runs to the end.
                position_ = end == std::string_view::npos ? text_.size() : end + 1;
            } else if (text_.substr(position_, 2) == "/*") {
                const std::size_t end = text_.find("*/", position_ + 2);
                if (end == std::string_view::npos) return false;
                position_ = end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    // One value; `depth` counts the containers around it.
    Result<PlistValue, PlistError> value(std::size_t depth) {
        // Counted before anything is read. Keys count too, so {a = b;} uses three nodes: the
        // dictionary, the key and the value.
        if (!countNode()) return fail(PlistError::tooLarge);
        if (!skipBlanksAndComments() || atEnd()) return malformed();
        switch (peek()) {
            case '{': return dictionary(depth + 1);
            case '(': return array(depth + 1);
            case '<': return data();
            default: {
                // Numbers get no type of their own: an unquoted 12 becomes the string "12".
                auto text = string();
                if (!text) return fail(text.error());
                return PlistValue(std::move(text).value());
            }
        }
    }

private:
    bool countNode() { return ++nodes_ <= limits_.maxNodes; }

    // Skips to the next token and takes it when it is `token`.
    bool take(char token) {
        // On a mismatch the blanks stay skipped but the token is not consumed, so the caller can
        // try another. The end of the text and an unterminated comment also give false.
        if (!skipBlanksAndComments() || atEnd() || peek() != token) return false;
        ++position_;
        return true;
    }

    Result<PlistValue, PlistError> dictionary(std::size_t depth) {
        // The root container has depth 1. With a maxDepth of 2, "((()))" fails at the third
        // parenthesis, before recursing further.
        if (depth > limits_.maxDepth) return fail(PlistError::tooDeep);
        ++position_;
        PlistValue::Dictionary entries;
        while (!take('}')) {
            if (!countNode()) return fail(PlistError::tooLarge);
            if (!skipBlanksAndComments() || atEnd()) return malformed();
            auto key = string();
            if (!key) return fail(key.error());
            if (!take('=')) return malformed();
            auto item = value(depth);
            if (!item) return item;
            // The semicolon is required after the last entry as well.
            if (!take(';')) return malformed();
            // A repeated key keeps its last value: {a = 1; a = 2;} gives "2".
            entries.insert_or_assign(std::move(key).value(), std::move(item).value());
        }
        return PlistValue(std::move(entries));
    }

    // Items are separated by commas; one after the last item is allowed.
    Result<PlistValue, PlistError> array(std::size_t depth) {
        if (depth > limits_.maxDepth) return fail(PlistError::tooDeep);
        ++position_;
        PlistValue::Array items;
        while (!take(')')) {
            auto item = value(depth);
            if (!item) return item;
            items.push_back(std::move(item).value());
            // After a comma the loop looks for ')' first, so "(a,)" has one item, while "(a b)" is
            // malformed.
            if (take(',')) continue;
            if (!take(')')) return malformed();
            break;
        }
        return PlistValue(std::move(items));
    }

    // Blanks may separate bytes but not the two digits of one: "<0f 41>" gives 0x0F and 0x41, "<0
    // f>" is malformed, and "<>" gives empty data. Comments are not accepted here.
    Result<PlistValue, PlistError> data() {
        ++position_;
        std::string bytes;
        for (;;) {
            while (!atEnd() && isBlank(peek())) ++position_;
            if (atEnd()) return malformed();
            if (peek() == '>') {
                ++position_;
                return PlistValue(PlistData{std::move(bytes)});
            }
            // A lone last character has no partner, and reading one would pass the end of the
            // text.
            if (position_ + 1 >= text_.size()) return malformed();
            const int high = hexDigitValue(text_[position_]);
            const int low = hexDigitValue(text_[position_ + 1]);
            if (high < 0 || low < 0) return malformed();
            bytes += static_cast<char>(high * 16 + low);
            position_ += 2;
        }
    }

    // The caller must have skipped blanks and checked for the end, since the first character is
    // read at once. An unquoted result has at least one character.
    Result<std::string, PlistError> string() {
        if (peek() == '"' || peek() == '\'') return quotedString();
        if (!isUnquotedCharacter(peek())) return malformed();
        const std::size_t start = position_;
        while (!atEnd() && isUnquotedCharacter(peek())) ++position_;
        return std::string(text_.substr(start, position_ - start));
    }

    Result<std::string, PlistError> quotedString() {
        const char quote = text_[position_++];
        std::string out;
        for (;;) {
            if (atEnd()) return malformed();
            const char c = text_[position_++];
            // Only the quote that opened the string closes it, so "it's" needs no escape inside
            // double quotes.
            if (c == quote) return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            // appendEscape() reads a character unconditionally, so one must remain.
            if (atEnd()) return malformed();
            appendEscape(out);
        }
    }

    // After a backslash: the C escapes, "\U" with up to four hex digits (a UTF-16 unit), up to
    // three octal digits (a byte in the NeXTSTEP encoding, kept only when it is ASCII), or the
    // character itself.
    void appendEscape(std::string& out) {
        const char c = text_[position_++];
        switch (c) {
            case 'a': out += '\a'; return;
            case 'b': out += '\b'; return;
            case 'f': out += '\f'; return;
            case 'n': out += '\n'; return;
            case 'r': out += '\r'; return;
            case 't': out += '\t'; return;
            case 'v': out += '\v'; return;
            case 'U': appendUtf16Escape(out); return;
            default: break;
        }
        if (c >= '0' && c <= '7') {
            unsigned value = static_cast<unsigned>(c - '0');
            // At most three digits are taken: "\101" is (1 * 8 + 0) * 8 + 1 = 65, "A", and a
            // further digit would be plain text. "\200" is 128, beyond ASCII, and becomes the
            // replacement character.
            for (int digits = 1; digits < 3 && !atEnd() && peek() >= '0' && peek() <= '7'; ++digits) {
                value = value * 8 + static_cast<unsigned>(text_[position_++] - '0');
            }
            appendUtf8(out, value < 0x80 ? value : replacementCharacter);
            return;
        }
        out += c;
    }

    // Stops early at the first character that is not a hex digit; with no digits at all the unit
    // is 0.
    char32_t utf16Unit() {
        char32_t unit = 0;
        for (int digits = 0; digits < 4 && !atEnd() && hexDigitValue(peek()) >= 0; ++digits) {
            unit = unit * 16 + static_cast<char32_t>(hexDigitValue(text_[position_++]));
        }
        return unit;
    }

    // Joins a surrogate pair into one scalar. For "\UD83D\UDE00" the parts are 0x3D << 10 = 0xF400
    // and 0x200, which with 0x10000 make U+1F600. A half without its partner becomes the
    // replacement character.
    void appendUtf16Escape(std::string& out) {
        const char32_t unit = utf16Unit();
        if (isLowSurrogate(unit)) return appendUtf8(out, replacementCharacter);
        if (!isHighSurrogate(unit)) return appendUtf8(out, unit);
        if (text_.substr(position_, 2) != "\\U") return appendUtf8(out, replacementCharacter);
        const std::size_t afterHigh = position_;
        position_ += 2;
        const char32_t low = utf16Unit();
        if (!isLowSurrogate(low)) {
            // Goes back so the second escape is decoded by itself: "\UD83D\U0041" gives the
            // replacement character, then "A".
            position_ = afterHigh;
            return appendUtf8(out, replacementCharacter);
        }
        appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    }

    std::string_view text_;
    PlistStructureLimits limits_;
    std::size_t position_ = 0;
    // Totals the whole document rather than one container, so many small containers cannot add up
    // past the limit.
    std::size_t nodes_ = 0;
};

std::string_view withoutByteOrderMark(std::string_view text) {
    // substr shortens its range to fit, so text shorter than the mark compares unequal without an
    // error.
    return text.substr(0, byteOrderMark.size()) == byteOrderMark ? text.substr(byteOrderMark.size()) : text;
}

}  // namespace

// Looks at the first token only, so true does not mean the text will parse. A root that is a
// string or data gives false, though the parser accepts both.
bool looksLikeOpenStepPropertyList(std::string_view text) {
    OpenStepReader reader(withoutByteOrderMark(text), PlistStructureLimits{});
    return reader.skipBlanksAndComments() && !reader.atEnd() && (reader.peek() == '{' || reader.peek() == '(');
}

Result<PlistValue, PlistError> parseOpenStepPropertyList(std::string_view text, PlistStructureLimits limits) {
    // Quoted strings copy bytes above ASCII unchanged, so checking the input here keeps the
    // resulting strings valid UTF-8.
    if (!isValidUtf8(text)) return malformed();
    OpenStepReader reader(withoutByteOrderMark(text), limits);
    auto root = reader.value(0);
    if (!root) return root;
    if (!reader.skipBlanksAndComments() || !reader.atEnd()) return malformed();
    return root;
}

}  // namespace corvanta
