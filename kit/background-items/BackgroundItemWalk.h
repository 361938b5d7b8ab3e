#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "kit/background-items/BackgroundItemsStore.h"

namespace corvanta {

// Reads values of one keyed archive's object table, following references one step at a time.
// A value argument may be null (an absent entry); readers then answer nothing.
struct BackgroundItemsStore::Walk {
    const PlistValue::Array& objects;
    std::int64_t itemsVisited = 0;  // seeded from the load's budget and written back afterwards
    bool truncated = false;         // a list was cut

    // The table element a reference names (null when out of the table or "$null"), or the value itself.
    const PlistValue* deref(const PlistValue* value) const;
    std::optional<std::string> stringValue(const PlistValue* value) const;
    std::optional<std::int64_t> intValue(const PlistValue* value) const;
    // A text, or an archived UUID ("NS.uuidbytes") as upper-case UUID text.
    std::optional<std::string> scopeString(const PlistValue* value) const;
    // The "NS.objects" of an archived array, cut to the first 4,096.
    std::span<const PlistValue> arrayElements(const PlistValue* value);
    // One text, or the distinct texts of an archived array in first-occurrence order.
    std::vector<std::string> idList(const PlistValue* value);
    // The standardized path of a file URL given as text or as an archived URL with bases.
    std::optional<std::string> fileURLPath(const PlistValue* value, const std::set<std::int64_t>& ancestry, int depth) const;
    std::optional<BackgroundItemRecord> parseItem(const PlistValue* value, const std::optional<std::string>& scopeUUID,
                                                  BackgroundItemScopeKind scopeKind, int depth,
                                                  const std::set<std::int64_t>& ancestry);

    // The index a reference names when it lies inside the table.
    std::optional<std::size_t> tableIndex(const PlistValue* value) const;
};

}  // namespace corvanta
