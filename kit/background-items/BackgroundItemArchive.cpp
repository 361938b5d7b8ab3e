/*
 * Recognises a keyed archive of background items and reads the top-level records in it.
 * container() parses the bytes and sorts the archive into a store of many scopes, the archive of
 * one scope or an index of scopes. parseV16Store() and parseScopeArchive() read the first two, and
 * both pass each scope's list to appendScopeRecords(), where Walk::parseItem() builds the records.
 * Each parse starts its walk at the visits already spent in the Budget and writes the new count
 * back, so one Budget passed to several calls limits them together.
 */
#include <cmath>
#include <limits>
#include <span>

#include "kit/background-items/BackgroundItemWalk.h"
#include "kit/background-items/BackgroundItemsStore.h"
#include "kit/common/TextTrimming.h"
#include "platform/foundation/Uuid.h"
#include "platform/plist/PropertyList.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {
namespace {

using Container = BackgroundItemsStore::Container;
using Walk = BackgroundItemsStore::Walk;

// The top-level records of one scope's list; the visit and record limits cut it short and mark
// the load truncated.
void appendScopeRecords(Walk& walk, std::span<const PlistValue> elements, const std::optional<std::string>& scope,
                        BackgroundItemScopeKind kind, BackgroundItemsStore::Budget& budget,
                        std::vector<BackgroundItemRecord>& records) {
    for (const PlistValue& element : elements) {
        // Checked before each element, so a list that ends exactly on a limit is not marked here:
        // with room for one record and one element left, the element is read and the loop simply
        // ends.
        if (walk.itemsVisited >= BackgroundItemsStore::maxItemVisits ||
            budget.recordsRead >= BackgroundItemsStore::maxRecords) {
            budget.truncated = true;
            return;
        }
        // Nested items are parsed inside this call and spend visits, but just the top-level record
        // counts towards recordsRead. An element that gives no record still costs its visit.
        if (auto record = walk.parseItem(&element, scope, kind, 0, {})) {
            records.push_back(std::move(*record));
            ++budget.recordsRead;
        }
    }
}

// The dictionary a reference names inside the table, if any.
const PlistValue* referencedDictionary(const Walk& walk, const PlistValue* reference) {
    // The index is asked for first because deref() hands back a value that is not a reference
    // unchanged; an inline dictionary is refused here.
    const auto index = walk.tableIndex(reference);
    if (!index) return nullptr;
    const PlistValue* target = walk.deref(reference);
    return target && target->dictionary() ? target : nullptr;
}

// An archived dictionary: "NS.keys" and "NS.objects" arrays of equal length.
bool isArchivedDictionary(const PlistValue* value) {
    const PlistValue* keys = value ? value->find("NS.keys") : nullptr;
    const PlistValue* objects = value ? value->find("NS.objects") : nullptr;
    // Equal lengths let a key and its value be paired by position.
    return keys && objects && keys->array() && objects->array() && keys->array()->size() == objects->array()->size();
}

// Brings a scope to one spelling: " ab12\n" becomes "AB12", and a scope of white space alone
// counts as missing.
std::optional<std::string> trimmedUpperScope(const Walk& walk, const PlistValue* value) {
    const auto scope = walk.scopeString(value);
    if (!scope) return std::nullopt;
    std::string trimmed = trimmingWhitespaceAndNewlines(*scope);
    if (trimmed.empty()) return std::nullopt;
    return text::uppercased(trimmed);
}

// The order of the tests matters. A "store" without a proper item dictionary falls through to the
// next test, whereas a "userStore" dictionary settles the matter even when its contents do not
// fit, and the container then goes back with its kind unchanged.
Container recognised(Container container, const PlistValue& top, const Walk& walk) {
    if (const PlistValue* store = referencedDictionary(walk, top.find("store"))) {
        if (isArchivedDictionary(referencedDictionary(walk, store->find("itemsByUserIdentifier")))) {
            container.kind = Container::Kind::version16Store;
            // The dereference holds because referencedDictionary() has already found a table index
            // for this same value.
            container.entryIndex = *walk.tableIndex(top.find("store"));
            return container;
        }
    }
    if (const PlistValue* userStore = referencedDictionary(walk, top.find("userStore"))) {
        const auto scope = walk.scopeString(userStore->find("userIdentifier"));
        const PlistValue* records = walk.deref(userStore->find("records"));
        const PlistValue* elements = records ? records->find("NS.objects") : nullptr;
        if (scope && !trimmingWhitespaceAndNewlines(*scope).empty() && elements && elements->array()) {
            container.kind = Container::Kind::scopeArchive;
            container.entryIndex = *walk.tableIndex(top.find("userStore"));
        }
        return container;
    }
    const PlistValue* index = referencedDictionary(walk, top.find("infoByUserIdentifier"));
    if (!isArchivedDictionary(index)) return container;
    std::vector<std::string> keys;
    // One key that is not a UUID rejects the whole index, so the kind and the keys are set after
    // the loop. An index without keys is accepted.
    for (const PlistValue& key : *index->find("NS.keys")->array()) {
        auto scope = trimmedUpperScope(walk, &key);
        if (!scope || !isUuidString(*scope)) return container;
        keys.push_back(std::move(*scope));
    }
    container.kind = Container::Kind::scopeIndex;
    container.indexKeys = std::move(keys);
    return container;
}

}  // namespace

// The static empty array gives the returned reference something to refer to when there is no
// table. Otherwise the reference points into this container's archive and must not outlive it.
const PlistValue::Array& BackgroundItemsStore::Container::objects() const {
    static const PlistValue::Array none;
    const PlistValue* table = archive.find("$objects");
    return table && table->array() ? *table->array() : none;
}

std::optional<std::int64_t> BackgroundItemsStore::uidValue(const PlistValue& value) {
    if (const auto uid = value.uid()) {
        // A reference too large for the signed type is held at its maximum instead of turning
        // negative, and a table lookup then rejects it as out of range.
        return *uid > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : static_cast<std::int64_t>(*uid);
    }
    const auto* entries = value.dictionary();
    // A reference may also be written as a dictionary whose sole entry is "CF$UID"; a larger
    // dictionary that happens to hold this key is ordinary data.
    if (!entries || entries->size() != 1) return std::nullopt;
    const PlistValue* number = value.find("CF$UID");
    if (!number) return std::nullopt;
    if (const auto integer = number->integer()) return integer;
    const auto real = number->real();
    // 12.0 gives 12 and 12.5 gives nothing. The bound lies below the largest 64-bit integer, about
    // 9.22e18, so the cast cannot overflow; NaN and infinity fail the tests as well.
    if (real && std::trunc(*real) == *real && std::fabs(*real) < 9.0e18) return static_cast<std::int64_t>(*real);
    return std::nullopt;
}

// Takes the part after a leading number and dot: "8.com.example.agent" gives "com.example.agent",
// while "com.example.agent" gives nothing because "com" is not made of digits.
std::optional<std::string> BackgroundItemsStore::launchdLabel(const std::optional<std::string>& identifier) {
    if (!identifier) return std::nullopt;
    const std::size_t dot = identifier->find('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    for (std::size_t i = 0; i < dot; ++i) {
        if ((*identifier)[i] < '0' || (*identifier)[i] > '9') return std::nullopt;
    }
    std::string label = identifier->substr(dot + 1);
    if (!isLaunchdLabel(label)) return std::nullopt;
    return label;
}

BackgroundItemsStore::Container BackgroundItemsStore::container(std::string_view bytes) {
    Container container;
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(maxFileBytes)) return container;
    auto parsed = parsePropertyList(bytes, static_cast<std::size_t>(maxFileBytes));
    if (!parsed || !parsed.value().dictionary()) return container;
    container.archive = std::move(parsed).value();
    const PlistValue& root = container.archive;
    const std::string* archiver = root.stringFor("$archiver");
    const PlistValue* table = root.find("$objects");
    const PlistValue* top = root.find("$top");
    // From here on the container holds the parsed archive, so a failure returns a fresh one and
    // does not carry unusable data to the caller.
    if (!archiver || *archiver != "NSKeyedArchiver") return Container{};
    if (!table || !table->array() || table->array()->size() > maxArchiveObjects) return Container{};
    if (!top || !top->dictionary()) return Container{};
    // This walk is used for lookups alone and leaves its counters untouched, so recognising an
    // archive costs no visits.
    const Walk walk{*table->array()};
    Container result = recognised(std::move(container), *top, walk);
    if (result.kind == Container::Kind::unrecognized) return Container{};
    return result;
}

std::vector<BackgroundItemRecord> BackgroundItemsStore::parseV16Store(const PlistValue& store,
                                                                      const PlistValue::Array& objects,
                                                                      const std::optional<std::string>& currentUserScope,
                                                                      Budget& budget) {
    Walk walk{objects, budget.itemsVisited};
    const PlistValue* byUser = referencedDictionary(walk, store.find("itemsByUserIdentifier"));
    if (!isArchivedDictionary(byUser)) return {};
    const auto& keys = *byUser->find("NS.keys")->array();
    const auto& values = *byUser->find("NS.objects")->array();

    std::vector<BackgroundItemRecord> records;
    for (std::size_t pair = 0; pair < std::min(keys.size(), values.size()); ++pair) {
        // Tested before the scope is counted: if maxScopes were 2, the scopes met at counts 0 and
        // 1 would be read, and a third would set the mark and end the loop.
        if (budget.recordsRead > maxRecords - 1 || budget.scopesRead > maxScopes - 1 || walk.itemsVisited >= maxItemVisits) {
            budget.truncated = true;
            break;
        }
        ++budget.scopesRead;
        const auto [scope, kind] = classifyScope(walk.scopeString(&keys[pair]), std::nullopt, currentUserScope);
        appendScopeRecords(walk, walk.arrayElements(&values[pair]), scope, kind, budget, records);
    }
    // Assigned, not added, because the walk began at the budget's own count; adding would charge
    // earlier visits twice. The next line keeps a mark set earlier and adds the one for an
    // overlong list.
    budget.itemsVisited = walk.itemsVisited;
    budget.truncated = budget.truncated || walk.truncated;
    return records;
}

std::vector<BackgroundItemRecord> BackgroundItemsStore::parseScopeArchive(
    const PlistValue& userStore, const PlistValue::Array& objects, const std::optional<std::string>& fileNameScope,
    const std::optional<std::string>& currentUserScope, Budget& budget) {
    Walk walk{objects, budget.itemsVisited};
    const auto [scope, kind] = classifyScope(walk.scopeString(userStore.find("userIdentifier")), fileNameScope, currentUserScope);
    // Leaving here without writing the visits back loses nothing, since reading the scope does not
    // count as a visit.
    if (budget.scopesRead > maxScopes - 1) {
        budget.truncated = true;
        return {};
    }
    ++budget.scopesRead;
    std::vector<BackgroundItemRecord> records;
    appendScopeRecords(walk, walk.arrayElements(userStore.find("records")), scope, kind, budget, records);
    budget.itemsVisited = walk.itemsVisited;
    budget.truncated = budget.truncated || walk.truncated;
    return records;
}

}  // namespace corvanta
