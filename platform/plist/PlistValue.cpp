/*
 * Typed reads of a node's variant, with no conversion between kinds: a node holding the integer 1
 * gives nothing from real() or boolean().
 */
#include "platform/plist/PlistValue.h"

namespace corvanta {

// The pointer refers to storage inside this node, so it lasts only while the node lives and keeps
// its value. A text string gives null here.
const std::string* PlistValue::data() const {
    const auto* data = std::get_if<PlistData>(&value_);
    return data ? &data->bytes : nullptr;
}

std::optional<std::int64_t> PlistValue::integer() const {
    if (const auto* value = std::get_if<std::int64_t>(&value_)) return *value;
    return std::nullopt;
}

std::optional<double> PlistValue::real() const {
    if (const auto* value = std::get_if<double>(&value_)) return *value;
    return std::nullopt;
}

std::optional<bool> PlistValue::boolean() const {
    if (const auto* value = std::get_if<bool>(&value_)) return *value;
    return std::nullopt;
}

std::optional<Date> PlistValue::date() const {
    if (const auto* value = std::get_if<Date>(&value_)) return *value;
    return std::nullopt;
}

std::optional<std::uint64_t> PlistValue::uid() const {
    if (const auto* value = std::get_if<PlistUid>(&value_)) return value->index;
    return std::nullopt;
}

const PlistValue* PlistValue::find(std::string_view key) const {
    const auto* entries = dictionary();
    if (!entries) return nullptr;
    // The map's std::less<> comparator lets a string_view be looked up without building a
    // std::string.
    const auto found = entries->find(key);
    return found == entries->end() ? nullptr : &found->second;
}

const std::string* PlistValue::stringFor(std::string_view key) const {
    const auto* value = find(key);
    // A missing key and a value of another kind both give null.
    return value ? value->string() : nullptr;
}

}  // namespace corvanta
