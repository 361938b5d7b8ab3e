/*
 * Turns fixtures into keyed-archive objects and wraps them in one of three top-level layouts.
 * item() adds texts, arrays and nested items to the shared archive_ and returns a value that a
 * later store call places in a list. Each store call registers its top entry before it serializes,
 * so items and scopes must come from the same builder and be added first.
 */
#include "testing/BackgroundItemArchiveBuilder.h"

namespace corvanta {

PlistValue BackgroundItemArchiveBuilder::item(const BackgroundItemFixture& item) {
    PlistValue::Dictionary fields;
    const std::pair<const char*, const std::optional<std::string>*> texts[] = {
        {"identifier", &item.identifier},         {"name", &item.name},
        {"developerName", &item.developerName},   {"teamIdentifier", &item.teamIdentifier},
        {"bundleIdentifier", &item.bundleIdentifier}, {"executablePath", &item.executablePath},
        {"container", &item.container},
    };
    for (const auto& [key, value] : texts) {
        // *value is the optional and **value its text, so a present but empty string is still
        // written.
        if (*value) fields.emplace(key, archive_.string(**value));
    }
    if (!item.associatedBundleIdentifiers.empty()) {
        std::vector<PlistValue> identifiers;
        for (const auto& identifier : item.associatedBundleIdentifiers) identifiers.push_back(archive_.string(identifier));
        fields.emplace("associatedBundleIdentifiers", archive_.array(std::move(identifiers)));
    }
    if (item.url) fields.emplace("url", archive_.url(archive_.string(*item.url)));
    if (item.type) fields.emplace("type", *item.type);
    if (item.disposition) fields.emplace("disposition", *item.disposition);
    if (!item.items.empty()) {
        std::vector<PlistValue> subItems;
        // Children are archived before their parent, whose array needs their values; the recursion
        // ends at items without sub-items. The parameter hides the method's name, hence this->.
        for (const auto& subItem : item.items) subItems.push_back(this->item(subItem));
        fields.emplace("items", archive_.array(std::move(subItems)));
    }
    return archive_.add(std::move(fields));
}

std::string BackgroundItemArchiveBuilder::v16Store(std::vector<std::pair<PlistValue, std::vector<PlistValue>>> scopes,
                                                   PlistFormat format) {
    std::vector<std::pair<PlistValue, PlistValue>> entries;
    // The keys are archived values rather than plain strings, so the entries are collected as
    // pairs for dictionary().
    for (auto& [scope, items] : scopes) entries.emplace_back(std::move(scope), archive_.array(std::move(items)));
    const PlistValue byUser = archive_.dictionary(std::move(entries));
    archive_.top("store", archive_.add(PlistValue::Dictionary{{"itemsByUserIdentifier", byUser}}));
    return archive_.bytes(format);
}

std::string BackgroundItemArchiveBuilder::scopeArchive(PlistValue scope, std::vector<PlistValue> items, PlistFormat format) {
    const PlistValue records = archive_.array(std::move(items));
    archive_.top("userStore", archive_.add(PlistValue::Dictionary{{"userIdentifier", std::move(scope)}, {"records", records}}));
    return archive_.bytes(format);
}

std::string BackgroundItemArchiveBuilder::scopeIndex(std::vector<PlistValue> scopes, PlistFormat format) {
    std::vector<std::pair<PlistValue, PlistValue>> entries;
    // Each scope is paired with an empty dictionary of its own.
    for (auto& scope : scopes) entries.emplace_back(std::move(scope), archive_.add(PlistValue::Dictionary{}));
    archive_.top("infoByUserIdentifier", archive_.dictionary(std::move(entries)));
    return archive_.bytes(format);
}

}  // namespace corvanta
