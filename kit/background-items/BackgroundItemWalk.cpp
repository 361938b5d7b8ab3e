/*
 * Follows references through the object table of a keyed archive and builds records from what they
 * lead to. deref() resolves one reference, the typed readers on top of it give nothing for a value
 * of the wrong type, and parseItem() fills a record from them and calls itself for nested items.
 * Since references can form circles, parseItem() and fileURLPath() carry the indexes they came
 * through as well as a depth. The visit count and the truncated mark belong to the walk, so all
 * items parsed with it share them.
 */
#include "kit/background-items/BackgroundItemWalk.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/foundation/FileURL.h"

namespace corvanta {
namespace {

// A keyed archive stores a null as a reference to this text, so the readers treat it as a missing
// value.
constexpr std::string_view nullMarker = "$null";

std::string uuidText(const std::string& bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the usual UUID groups of 8, 4, 4, 4 and 12
        // digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        // Where char is signed, a byte such as 0xAB is negative and would index outside the
        // digits; as unsigned it gives "A" and "B".
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

// A text that is a "file" URL: its standardized path.
std::optional<std::string> fileURLTextPath(const std::string& text) {
    const auto url = FileURL::fromString(text);
    if (!url) return std::nullopt;
    return paths::standardized(url->path);
}

// Resolves a relative URL reference (no scheme, not starting with "/") against a folder path.
std::optional<std::string> resolvedAgainst(const std::string& basePath, std::string_view relative) {
    // A colon before the first slash marks a scheme, as in "http:x", but in "a/b:c" it belongs to
    // a name. Without a slash the search gives npos, which is greater than the position of any
    // colon.
    const std::size_t colon = relative.find(':');
    if (colon != std::string_view::npos && colon < relative.find('/')) return std::nullopt;  // another scheme
    // Query and fragment are cut before decoding, so an encoded question mark stays in the name:
    // "a%3Fb?x" gives "a?b".
    relative = relative.substr(0, relative.find_first_of("?#"));
    const auto decoded = percentDecode(relative);
    if (!decoded || decoded->find('\0') != std::string::npos) return std::nullopt;
    return paths::standardized(paths::appendingPathComponent(basePath, *decoded));
}

}  // namespace

std::optional<std::size_t> BackgroundItemsStore::Walk::tableIndex(const PlistValue* value) const {
    if (!value) return std::nullopt;
    const auto index = uidValue(*value);
    // The sign is tested before the cast, which would otherwise turn a negative index into a huge
    // one.
    if (!index || *index < 0 || static_cast<std::uint64_t>(*index) >= objects.size()) return std::nullopt;
    return static_cast<std::size_t>(*index);
}

// A value that is not a reference comes back as it is, so the readers accept inline and referenced
// values alike. Just one step is followed; an index outside the table and the null marker both
// give a null pointer.
const PlistValue* BackgroundItemsStore::Walk::deref(const PlistValue* value) const {
    if (!value || !uidValue(*value)) return value;
    const auto index = tableIndex(value);
    if (!index) return nullptr;
    const PlistValue& element = objects[*index];
    const std::string* text = element.string();
    return text && *text == nullMarker ? nullptr : &element;
}

std::optional<std::string> BackgroundItemsStore::Walk::stringValue(const PlistValue* value) const {
    const PlistValue* target = deref(value);
    const std::string* text = target ? target->string() : nullptr;
    // deref() filters the marker only behind a reference, so an inline "$null" has to be caught
    // here.
    if (!text || *text == nullMarker) return std::nullopt;
    return *text;
}

std::optional<std::int64_t> BackgroundItemsStore::Walk::intValue(const PlistValue* value) const {
    const PlistValue* target = deref(value);
    if (!target) return std::nullopt;
    if (const auto integer = target->integer()) return integer;
    // A whole real is a number with an integer value too.
    const auto real = target->real();
    if (real && std::trunc(*real) == *real && std::fabs(*real) < 9.0e18) return static_cast<std::int64_t>(*real);
    return std::nullopt;
}

std::optional<std::string> BackgroundItemsStore::Walk::scopeString(const PlistValue* value) const {
    if (auto text = stringValue(value)) return text;
    const PlistValue* target = deref(value);
    // A scope that is not text may be an archived UUID object, whose 16 raw bytes are written out
    // as text.
    const PlistValue* bytes = target ? target->find("NS.uuidbytes") : nullptr;
    const std::string* data = bytes ? bytes->data() : nullptr;
    if (!data || data->size() != 16) return std::nullopt;
    return uuidText(*data);
}

std::span<const PlistValue> BackgroundItemsStore::Walk::arrayElements(const PlistValue* value) {
    const PlistValue* target = deref(value);
    const PlistValue* elements = target ? target->find("NS.objects") : nullptr;
    const PlistValue::Array* array = elements ? elements->array() : nullptr;
    if (!array) return {};
    // An overlong list is cut to its first elements and marked. The span looks into the archive
    // without copying, so it must not outlive the table.
    if (array->size() > maxListElements) {
        truncated = true;
        return std::span<const PlistValue>(array->data(), maxListElements);
    }
    return *array;
}

std::vector<std::string> BackgroundItemsStore::Walk::idList(const PlistValue* value) {
    // A lone text counts as a list of one.
    if (auto single = stringValue(value)) return {std::move(*single)};
    std::vector<std::string> identifiers;
    for (const PlistValue& element : arrayElements(value)) {
        const PlistValue* target = deref(&element);
        const std::string* text = target ? target->string() : nullptr;
        if (!text || *text == nullMarker) continue;
        if (std::find(identifiers.begin(), identifiers.end(), *text) == identifiers.end()) identifiers.push_back(*text);
    }
    return identifiers;
}

std::optional<std::string> BackgroundItemsStore::Walk::fileURLPath(const PlistValue* value,
                                                                   const std::set<std::int64_t>& ancestry,
                                                                   int depth) const {
    if (depth > maxURLBaseDepth) return std::nullopt;
    if (const auto text = stringValue(value)) {
        if (auto path = fileURLTextPath(*text)) return path;
        if (text->starts_with('/')) return paths::standardized(*text);
        return std::nullopt;
    }
    const auto index = value ? uidValue(*value) : std::nullopt;
    if (index && ancestry.contains(*index)) return std::nullopt;
    const PlistValue* url = deref(value);
    if (!url || !url->dictionary()) return std::nullopt;
    const auto relative = stringValue(url->find("NS.relative"));
    if (!relative) return std::nullopt;
    if (auto path = fileURLTextPath(*relative)) return path;
    // The base gets its own copy with this URL added, so a chain of bases that leads back to
    // itself ends with no path.
    std::set<std::int64_t> baseAncestry = ancestry;
    if (index) baseAncestry.insert(*index);
    const auto basePath = fileURLPath(url->find("NS.base"), baseAncestry, depth + 1);
    if (!basePath || relative->starts_with('/')) return std::nullopt;
    return resolvedAgainst(*basePath, *relative);
}

std::optional<BackgroundItemRecord> BackgroundItemsStore::Walk::parseItem(const PlistValue* value,
                                                                          const std::optional<std::string>& scopeUUID,
                                                                          BackgroundItemScopeKind scopeKind, int depth,
                                                                          const std::set<std::int64_t>& ancestry) {
    // Past the visit limit an item is dropped; the cut is reported even when nothing follows it.
    if (++itemsVisited > maxItemVisits) {
        truncated = true;
        return std::nullopt;
    }
    const auto index = tableIndex(value);
    // The set holds just the items above this one, so an item nested in itself is dropped while
    // two siblings may refer to the same entry.
    if (index && ancestry.contains(static_cast<std::int64_t>(*index))) return std::nullopt;
    const PlistValue* item = deref(value);
    if (!item || !item->dictionary()) return std::nullopt;

    BackgroundItemRecord record;
    record.identifier = stringValue(item->find("identifier"));
    record.name = stringValue(item->find("name"));
    if (!record.identifier && !record.name) return std::nullopt;

    // The limit stops the descent, not the item: if it were 2, children of an item at depth 2
    // would still be parsed at depth 3, but without their own sub-items.
    if (depth <= maxSubItemDepth) {
        std::set<std::int64_t> itemAncestry = ancestry;
        if (index) itemAncestry.insert(static_cast<std::int64_t>(*index));
        for (const PlistValue& element : arrayElements(item->find("items"))) {
            // Counts the sub-items kept; elements that gave no record do not use up the limit.
            if (record.subItems.size() >= maxSubItems) break;
            if (auto subItem = parseItem(&element, scopeUUID, scopeKind, depth + 1, itemAncestry)) {
                record.subItems.push_back(std::move(*subItem));
            }
        }
    }

    record.scopeUUID = scopeUUID;
    record.scopeKind = scopeKind;
    record.label = launchdLabel(record.identifier);
    record.developerName = stringValue(item->find("developerName"));
    record.teamIdentifier = stringValue(item->find("teamIdentifier"));
    record.bundleIdentifier = stringValue(item->find("bundleIdentifier"));
    record.associatedBundleIdentifiers = idList(item->find("associatedBundleIdentifiers"));
    record.executablePath = stringValue(item->find("executablePath"));
    // The chain of URL bases is separate from the nesting of items, so it starts with an empty
    // ancestry and depth 0.
    record.registeredURLPath = fileURLPath(item->find("url"), {}, 0);
    record.container = stringValue(item->find("container"));
    // A missing or non-whole number becomes 0, which for the disposition means that no flag is
    // set.
    record.type = intValue(item->find("type")).value_or(0);
    record.disposition = intValue(item->find("disposition")).value_or(0);
    return record;
}

}  // namespace corvanta
