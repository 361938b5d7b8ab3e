/*
 * Turns the system-extension database into records and composes the removal advice for an
 * extension. Loading handles an entry in two steps: a shape check that tolerates missing optional
 * keys but rejects wrongly typed ones, then a decoder that dereferences values without testing
 * them again. The check must therefore run first and cover each key the decoder reads. The advice
 * is put together from fixed sentences chosen by file extension, first category, team and state.
 */
#include "kit/inspection/SystemExtensionCatalog.h"

#include <algorithm>

#include "kit/common/TextTrimming.h"
#include "platform/foundation/Uuid.h"
#include "platform/plist/PropertyList.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {
namespace {

// 16 MiB, the limit handed to the property-list reader.
constexpr std::size_t kMaxDatabaseBytes = 16u << 20;

// A missing value passes; a value that is present with another kind fails.
bool isAbsentOr(const PlistValue* value, PlistValue::Kind kind) { return !value || value->kind() == kind; }

// An empty array passes. The kind is compared before elementCheck runs, so the check receives only
// elements of the expected kind.
bool isArrayOf(const PlistValue& array, PlistValue::Kind kind, bool (*elementCheck)(const PlistValue&) = nullptr) {
    if (!array.array()) return false;
    return std::all_of(array.array()->begin(), array.array()->end(), [&](const PlistValue& element) {
        return element.kind() == kind && (!elementCheck || elementCheck(element));
    });
}

bool isReference(const PlistValue& reference) {
    return isAbsentOr(reference.find("teamID"), PlistValue::Kind::string) &&
           isAbsentOr(reference.find("appIdentifier"), PlistValue::Kind::string);
}

// Every listed key holds a value of its type: "identifier" a string, the others when present.
bool hasEntryShape(const PlistValue& entry) {
    using Kind = PlistValue::Kind;
    // The identifier is the one required key, because decodeEntry dereferences it unconditionally.
    // An empty string still passes.
    if (!entry.dictionary() || !entry.stringFor("identifier")) return false;
    for (const auto key : {"uniqueID", "state", "teamID"}) {
        if (!isAbsentOr(entry.find(key), Kind::string)) return false;
    }
    const PlistValue* categories = entry.find("categories");
    const PlistValue* container = entry.find("container");
    const PlistValue* references = entry.find("references");
    // One wrong element in categories or references rejects the whole entry, not just that
    // element, since decodeEntry walks both arrays without checking types.
    return (!categories || isArrayOf(*categories, Kind::string)) &&
           (!container || (container->dictionary() && isAbsentOr(container->find("bundlePath"), Kind::string))) &&
           (!references || isArrayOf(*references, Kind::dictionary, isReference));
}

std::optional<std::string> stringFor(const PlistValue& dictionary, std::string_view key) {
    const std::string* value = dictionary.stringFor(key);
    return value ? std::optional(*value) : std::nullopt;
}

// The record of an entry of the right shape.
SystemExtensionRecord decodeEntry(const PlistValue& entry) {
    // The initialisers follow the field order of SystemExtensionRecord, so reordering its fields
    // would break this line. The two empty lists and the missing path are filled in below.
    SystemExtensionRecord record{*entry.stringFor("identifier"), stringFor(entry, "uniqueID"), stringFor(entry, "state"),
                                 {}, stringFor(entry, "teamID"), std::nullopt, {}};
    if (const PlistValue* categories = entry.find("categories")) {
        for (const auto& category : *categories->array()) record.categories.push_back(*category.string());
    }
    if (const PlistValue* container = entry.find("container")) {
        if (const auto bundlePath = stringFor(*container, "bundlePath")) {
            record.ownerAppBundlePath = paths::standardized(*bundlePath);
        }
    }
    if (const PlistValue* references = entry.find("references")) {
        for (const auto& reference : *references->array()) {
            const auto identifier = stringFor(reference, "appIdentifier");
            // Blank identifiers are skipped, but a kept one is stored untrimmed, so values that
            // differ only in surrounding spaces count as two owners.
            if (!identifier || trimmingWhitespaceAndNewlines(*identifier).empty()) continue;
            auto& owners = record.ownerAppIdentifiers;
            // The linear search keeps owners in the order the database first names them, which a
            // set would lose.
            if (std::find(owners.begin(), owners.end(), *identifier) == owners.end()) owners.push_back(*identifier);
        }
    }
    return record;
}

// Only the first category picks the settings pane. Without a record, without categories or with
// another first category, the general sentence is used.
std::string turnOffSentence(const std::optional<SystemExtensionRecord>& record) {
    const std::string firstCategory = record && !record->categories.empty() ? record->categories.front() : "";
    if (firstCategory == "com.apple.system_extension.network_extension") {
        return "To turn it off: System Settings > General > Login Items & Extensions > Network Extensions.";
    }
    if (firstCategory == "com.apple.system_extension.driver_extension") {
        return "To turn it off: System Settings > General > Login Items & Extensions > Driver Extensions.";
    }
    return "To turn it off: System Settings > General > Login Items & Extensions.";
}

std::string guidance(const std::optional<SystemExtensionRecord>& record, const FileURL& ext) {
    // Tested before the record is looked at, so a kernel extension gets this text whatever the
    // database says. Lower-casing lets "KEXT" count too.
    if (text::lowercased(ext.pathExtension()) == "kext") {
        return "This is a legacy kernel extension (kext) left in place by an app or driver. Do not move it to the "
               "Trash. Kernel extensions load only with your approval, so a leftover one is inert. To clear it, use the "
               "owning app's or driver's uninstaller, or remove it with administrator rights. If unsure, it is safe to "
               "leave in place.";
    }
    std::string text =
        "This is a system extension the app installed. Removing the app does not remove it, and it should not be "
        "moved to the Trash because macOS keeps its own staged copy. " +
        turnOffSentence(record);
    if (!record) return text;
    // The command takes the team identifier as an argument, so it is left out when the record has
    // none.
    if (record->teamID) text += " Advanced: systemextensionsctl uninstall " + *record->teamID + " " + record->extID;
    // An absent state equals neither string, so it adds no sentence here or in the branch below.
    if (record->state == "terminated" || record->state == "uninstalling") {
        text += " macOS has already started removing it; the staged files usually clear after a restart.";
    } else if (record->state == "activated_waiting_for_user") {
        text += " It is staged and waiting for approval, so it is not active yet.";
    }
    return text;
}

}  // namespace

std::vector<SystemExtensionRecord> SystemExtensionCatalog::load(const FileURL& systemExtensionsRoot) {
    const auto database =
        readPropertyListFile(paths::appendingPathComponent(systemExtensionsRoot.path, "db.plist"), kMaxDatabaseBytes);
    if (!database || !database.value().dictionary()) return {};
    const PlistValue* extensions = database.value().find("extensions");
    if (!extensions || !extensions->array()) return {};
    std::vector<SystemExtensionRecord> records;
    for (const auto& entry : *extensions->array()) {
        if (hasEntryShape(entry)) records.push_back(decodeEntry(entry));
    }
    return records;
}

MatchEvidence SystemExtensionCatalog::removalGuidance(const std::optional<SystemExtensionRecord>& record, const FileURL& ext) {
    // The weight of 0 keeps this advice from changing a score that sums evidence weights.
    return {makeUuidString(), EvidenceKind::removalGuidance, guidance(record, ext), 0};
}

}  // namespace corvanta
