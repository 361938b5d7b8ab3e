/*
 * Collects archive objects in a flat table and hands out UID references, which are plain indexes
 * into it. Containers are built bottom-up: the caller adds the parts first, then passes their
 * references to the call that makes the whole. The top entries name where a reader starts, and
 * archive() wraps table and entries into one property list that bytes() encodes.
 */
#include "testing/KeyedArchiveBuilder.h"

#include <stdexcept>

#include "platform/foundation/Uuid.h"
#include "platform/plist/PropertyList.h"

namespace corvanta {

// The placeholder must stay at index 0, because null() is the reference to index 0.
KeyedArchiveBuilder::KeyedArchiveBuilder() : objects_{PlistValue("$null")} {}

PlistValue KeyedArchiveBuilder::add(PlistValue object) {
    objects_.push_back(std::move(object));
    // Entries are appended, so references handed out earlier stay valid. The first object added
    // gets index 1.
    return reference(objects_.size() - 1);
}

PlistValue KeyedArchiveBuilder::classReference(const std::string& name, std::vector<std::string> hierarchy) {
    // One class object is shared by every instance of a name. Once a name is known, the hierarchy
    // passed with it is not used.
    const auto found = classes_.find(name);
    if (found != classes_.end()) return found->second;
    PlistValue::Array classes;
    for (auto& entry : hierarchy) classes.emplace_back(std::move(entry));
    const PlistValue reference = add(PlistValue::Dictionary{{"$classname", name}, {"$classes", std::move(classes)}});
    classes_.emplace(name, reference);
    return reference;
}

PlistValue KeyedArchiveBuilder::array(std::vector<PlistValue> elements) {
    // The class is added before the object that uses it: in a new builder the class takes index 1
    // and the array index 2.
    const PlistValue kind = classReference("NSArray", {"NSArray", "NSObject"});
    return add(PlistValue::Dictionary{{"NS.objects", PlistValue::Array(std::move(elements))}, {"$class", kind}});
}

PlistValue KeyedArchiveBuilder::dictionary(std::vector<std::pair<PlistValue, PlistValue>> entries) {
    const PlistValue kind = classReference("NSDictionary", {"NSDictionary", "NSObject"});
    PlistValue::Array keys;
    PlistValue::Array values;
    // Keys and values become parallel arrays matched by position; the order given is kept and
    // duplicate keys are not merged.
    for (auto& [key, value] : entries) {
        keys.push_back(std::move(key));
        values.push_back(std::move(value));
    }
    return add(PlistValue::Dictionary{{"NS.keys", std::move(keys)}, {"NS.objects", std::move(values)}, {"$class", kind}});
}

PlistValue KeyedArchiveBuilder::uuid(std::string_view uuidText) {
    if (!isUuidString(uuidText)) throw std::invalid_argument("not a UUID: " + std::string(uuidText));
    std::string bytes;
    for (std::size_t i = 0; i < uuidText.size(); ++i) {
        if (uuidText[i] == '-') continue;
        // Two hex digits make one byte, so "0A" becomes 10. The extra step below skips the second
        // digit, and the loop's own step moves past the pair.
        bytes += static_cast<char>(std::stoi(std::string(uuidText.substr(i, 2)), nullptr, 16));
        ++i;
    }
    const PlistValue kind = classReference("NSUUID", {"NSUUID", "NSObject"});
    return add(PlistValue::Dictionary{{"NS.uuidbytes", PlistData{std::move(bytes)}}, {"$class", kind}});
}

PlistValue KeyedArchiveBuilder::url(PlistValue relative, PlistValue base) {
    const PlistValue kind = classReference("NSURL", {"NSURL", "NSObject"});
    return add(PlistValue::Dictionary{{"NS.relative", std::move(relative)}, {"NS.base", std::move(base)}, {"$class", kind}});
}

KeyedArchiveBuilder& KeyedArchiveBuilder::top(std::string key, PlistValue reference) {
    top_.insert_or_assign(std::move(key), std::move(reference));
    return *this;
}

void KeyedArchiveBuilder::setEntry(const PlistValue& reference, std::string key, PlistValue value) {
    const auto index = reference.uid();
    if (!index || *index >= objects_.size() || !objects_[*index].dictionary()) {
        throw std::invalid_argument("not a reference to a dictionary in the table");
    }
    // The entry is changed in a copy that then replaces the object at the same index, so existing
    // references see the new value. This lets an object point to one that was added after it.
    PlistValue::Dictionary entries = *objects_[*index].dictionary();
    entries.insert_or_assign(std::move(key), std::move(value));
    objects_[*index] = std::move(entries);
}

PlistValue KeyedArchiveBuilder::archive() const {
    return PlistValue::Dictionary{
        {"$archiver", "NSKeyedArchiver"}, {"$version", 100000}, {"$objects", objects_}, {"$top", top_}};
}

std::string KeyedArchiveBuilder::bytes(PlistFormat format) const {
    return format == PlistFormat::binary ? binaryPropertyList(archive()) : xmlPropertyList(archive());
}

}  // namespace corvanta
