#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/plist/PlistValue.h"
#include "testing/PlistFormat.h"

namespace corvanta {

// Builds property lists in the keyed-archive layout: "$archiver", a flat "$objects" table that
// starts with "$null", and "$top" entry points. Objects refer to each other by references
// (binary UIDs, written as "CF$UID" dictionaries in the XML form). Archived arrays, dictionaries,
// UUIDs and URLs carry "$class" references, as the platform's archiver writes them.
class KeyedArchiveBuilder {
public:
    KeyedArchiveBuilder();

    static PlistValue null() { return PlistUid{0}; }
    static PlistValue reference(std::uint64_t index) { return PlistUid{index}; }

    // Appends an object to the table and returns a reference to it.
    PlistValue add(PlistValue object);
    PlistValue string(std::string text) { return add(std::move(text)); }
    PlistValue array(std::vector<PlistValue> elements);
    PlistValue dictionary(std::vector<std::pair<PlistValue, PlistValue>> entries);
    PlistValue uuid(std::string_view uuidText);
    PlistValue url(PlistValue relative, PlistValue base = null());
    KeyedArchiveBuilder& top(std::string key, PlistValue reference);
    // Sets an entry of the dictionary that `reference` names, e.g. to close a reference cycle.
    void setEntry(const PlistValue& reference, std::string key, PlistValue value);

    // The table, for shaping faulty archives in tests.
    PlistValue::Array& objects() { return objects_; }
    PlistValue archive() const;
    std::string bytes(PlistFormat format) const;

private:
    PlistValue classReference(const std::string& name, std::vector<std::string> hierarchy);

    PlistValue::Array objects_;
    PlistValue::Dictionary top_;
    std::map<std::string, PlistValue> classes_;
};

}  // namespace corvanta
