#include "platform/plist/PlainXmlPlist.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace corvanta {
namespace {

// Far below the full parser's own depth limit, so that limit never decides differently.
constexpr std::size_t maxDepth = 64;
// Within std::int64_t whatever the digits; longer numbers go to the full parser.
constexpr std::size_t maxIntegerDigits = 18;
// The full parser may read a dictionary holding this key as a keyed-archive reference.
constexpr std::string_view uidKey = "CF$UID";

constexpr std::array<std::pair<std::string_view, char>, 5> namedEntities = {
    {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}}};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// libplist skips quoted text when it looks for the end of a declaration or tag; with balanced
// double quotes and no single ones, the first end marker is the one it finds too.
bool hasBalancedQuotes(std::string_view text) {
    return text.find('\'') == std::string_view::npos && std::count(text.begin(), text.end(), '"') % 2 == 0;
}

class PlainXmlReader {
public:
    explicit PlainXmlReader(std::string_view bytes) : bytes_(bytes) {}

    std::optional<PlistValue> document() {
        if (consume("<?xml ")) {
            const auto end = bytes_.find("?>", position_);
            if (end == std::string_view::npos || !hasBalancedQuotes(bytes_.substr(position_, end - position_)))
                return std::nullopt;
            position_ = end + 2;
            skipBlanks();
        }
        if (consume("<!DOCTYPE")) {
            if (!doctypeRest()) return std::nullopt;
            skipBlanks();
        }
        if (!consume("<plist") || !plistTagRest()) return std::nullopt;
        skipBlanks();
        auto root = value(0);
        if (!root) return std::nullopt;
        skipBlanks();
        if (!consume("</plist>")) return std::nullopt;
        skipBlanks();
        if (position_ != bytes_.size()) return std::nullopt;
        return root;
    }

private:
    std::optional<PlistValue> value(std::size_t depth) {
        if (depth >= maxDepth) return std::nullopt;
        if (consume("<dict>")) return dictionary(depth);
        if (consume("<array>")) return array(depth);
        if (consume("<string>")) {
            auto text = textUntil("</string>");
            if (!text) return std::nullopt;
            return PlistValue(std::move(*text));
        }
        if (consume("<integer>")) return integer();
        if (consume("<true/>")) return PlistValue(true);
        if (consume("<false/>")) return PlistValue(false);
        return std::nullopt;
    }

    std::optional<PlistValue> dictionary(std::size_t depth) {
        PlistValue::Dictionary entries;
        for (;;) {
            skipBlanks();
            if (consume("</dict>")) return std::optional<PlistValue>(std::in_place, std::move(entries));
            if (!consume("<key>")) return std::nullopt;
            auto key = textUntil("</key>");
            if (!key || *key == uidKey) return std::nullopt;
            skipBlanks();
            auto item = value(depth + 1);
            if (!item || !entries.emplace(std::move(*key), std::move(*item)).second) return std::nullopt;
        }
    }

    std::optional<PlistValue> array(std::size_t depth) {
        PlistValue::Array items;
        for (;;) {
            skipBlanks();
            if (consume("</array>")) return std::optional<PlistValue>(std::in_place, std::move(items));
            auto item = value(depth + 1);
            if (!item) return std::nullopt;
            items.push_back(std::move(*item));
        }
    }

    // Decimal digits, optionally negative, without a leading zero (the full parser reads those as octal).
    std::optional<PlistValue> integer() {
        const bool negative = consume("-");
        std::int64_t magnitude = 0;
        std::size_t digits = 0;
        for (; position_ < bytes_.size() && bytes_[position_] >= '0' && bytes_[position_] <= '9'; ++position_, ++digits) {
            if (digits == maxIntegerDigits) return std::nullopt;
            magnitude = magnitude * 10 + (bytes_[position_] - '0');
        }
        const bool leadingZero = digits > 1 && bytes_[position_ - digits] == '0';
        if (digits == 0 || leadingZero || !consume("</integer>")) return std::nullopt;
        return PlistValue(negative ? -magnitude : magnitude);
    }

    // The text before `end`, named entities decoded; none at other markup, other entities, or
    // control characters (carriage returns included, which XML would fold).
    std::optional<std::string> textUntil(std::string_view end) {
        std::string text;
        std::size_t runStart = position_;
        while (position_ < bytes_.size()) {
            const char c = bytes_[position_];
            if (c == '<' || c == '&') {
                text.append(bytes_.substr(runStart, position_ - runStart));
                if (c == '<') return consume(end) ? std::optional(std::move(text)) : std::nullopt;
                const auto decoded = entity();
                if (!decoded) return std::nullopt;
                text += *decoded;
                runStart = position_;
                continue;
            }
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') return std::nullopt;
            ++position_;
        }
        return std::nullopt;
    }

    std::optional<char> entity() {
        for (const auto& [name, character] : namedEntities)
            if (consume(name)) return character;
        return std::nullopt;
    }

    // After "<!DOCTYPE": a blank, then anything but an internal subset or markup up to ">".
    bool doctypeRest() {
        if (position_ >= bytes_.size() || !isBlank(bytes_[position_])) return false;
        const auto end = bytes_.find('>', position_);
        if (end == std::string_view::npos) return false;
        const auto declaration = bytes_.substr(position_, end - position_);
        if (declaration.find_first_of("[<") != std::string_view::npos || !hasBalancedQuotes(declaration)) return false;
        position_ = end + 1;
        return true;
    }

    // After "<plist": ">", or attributes without markup and not closed by "/>".
    bool plistTagRest() {
        if (consume(">")) return true;
        if (position_ >= bytes_.size() || !isBlank(bytes_[position_])) return false;
        const auto end = bytes_.find('>', position_);
        if (end == std::string_view::npos || bytes_[end - 1] == '/') return false;
        const auto attributes = bytes_.substr(position_, end - position_);
        if (attributes.find('<') != std::string_view::npos || !hasBalancedQuotes(attributes)) return false;
        position_ = end + 1;
        return true;
    }

    void skipBlanks() {
        while (position_ < bytes_.size() && isBlank(bytes_[position_])) ++position_;
    }

    bool consume(std::string_view expected) {
        if (bytes_.substr(position_, expected.size()) != expected) return false;
        position_ += expected.size();
        return true;
    }

    std::string_view bytes_;
    std::size_t position_ = 0;
};

}  // namespace

std::optional<PlistValue> parsePlainXmlPropertyList(std::string_view bytes) { return PlainXmlReader(bytes).document(); }

}  // namespace corvanta
