/*
 * Parses a hand-off URL in stages: length and control characters, scheme, fragment, then the query
 * piece by piece. A failure at any stage yields nothing, so a caller never gets a partial list.
 * firstValue then looks names up in the decoded result.
 */
#include "app/shell/HandoffURL.h"

#include <algorithm>

#include "platform/foundation/FileURL.h"

namespace corvanta {
namespace {

// The limit is inclusive: 65536 bytes are still read, 65537 are refused.
constexpr std::size_t maxURLLength = 64 * 1024;

bool isASCIIAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isASCIIDigit(char c) { return c >= '0' && c <= '9'; }

// The returned view points into `url`, so it is valid only as long as that text. A scheme must
// start with a letter: "a1:x" gives "a1", while "1a:x" and ":x" give nothing.
std::optional<std::string_view> schemeOf(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isASCIIAlpha(url[0])) return std::nullopt;
    const std::string_view scheme = url.substr(0, colon);
    const bool valid = std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return isASCIIAlpha(c) || isASCIIDigit(c) || c == '+' || c == '-' || c == '.';
    });
    return valid ? std::optional(scheme) : std::nullopt;
}

// A raw space is read as the %20 it stands for: names of applications hold spaces and a
// hand-written link may leave them unencoded.
bool hasCharactersOutsideURLs(std::string_view url) {
    return std::any_of(url.begin(), url.end(), [](char c) {
        // Where plain char is signed, bytes from 0x80 up are negative and would compare below
        // 0x20, so without the cast UTF-8 names would be refused.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

// Splits before decoding, so an escaped "%3D" never acts as the separator: "path=/A%3DB" gives the
// value "/A=B". Without '=', substr(0, npos) takes the whole text as the name.
std::optional<HandoffURL::QueryItem> decodedItem(std::string_view text) {
    const auto equals = text.find('=');
    const auto name = percentDecode(text.substr(0, equals));
    if (!name) return std::nullopt;
    if (equals == std::string_view::npos) return HandoffURL::QueryItem{*name, std::nullopt};
    const auto value = percentDecode(text.substr(equals + 1));
    if (!value) return std::nullopt;
    return HandoffURL::QueryItem{*name, *value};
}

}  // namespace

std::optional<std::vector<HandoffURL::QueryItem>> HandoffURL::queryItems(std::string_view url) {
    if (url.size() > maxURLLength || hasCharactersOutsideURLs(url)) return std::nullopt;
    // An empty optional never equals a value, so text without a valid scheme leaves here too.
    if (schemeOf(url) != scheme) return std::nullopt;

    std::string_view rest = url.substr(scheme.size() + 1);
    // The fragment goes first; otherwise a '?' after '#' would be taken for the start of a query.
    rest = rest.substr(0, rest.find('#'));
    const auto question = rest.find('?');
    if (question == std::string_view::npos) return std::vector<QueryItem>{};
    std::string_view query = rest.substr(question + 1);

    std::vector<QueryItem> items;
    // The end test follows the decoding, so an empty query after '?' still passes through
    // decodedItem once, whereas a URL without '?' has already returned an empty list.
    while (true) {
        const auto ampersand = query.find('&');
        const auto item = decodedItem(query.substr(0, ampersand));
        if (!item) return std::nullopt;
        items.push_back(*item);
        if (ampersand == std::string_view::npos) break;
        query.remove_prefix(ampersand + 1);
    }
    return items;
}

std::optional<std::string> HandoffURL::firstValue(const std::vector<QueryItem>& items, std::string_view name) {
    const auto item = std::find_if(items.begin(), items.end(), [&](const QueryItem& each) { return each.name == name; });
    // The first match decides even when it has no value: for "path&path=/A", asking for "path"
    // gives nothing.
    return item == items.end() ? std::nullopt : item->value;
}

}  // namespace corvanta
