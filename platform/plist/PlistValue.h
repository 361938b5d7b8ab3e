#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/foundation/Date.h"

namespace corvanta {

// Raw bytes of a <data> element, kept apart from text.
struct PlistData {
    std::string bytes;
    friend bool operator==(const PlistData&, const PlistData&) = default;
};

// A keyed-archive reference into "$objects".
struct PlistUid {
    std::uint64_t index = 0;
    friend bool operator==(PlistUid, PlistUid) = default;
};

// One node of a property list: a small value tree that owns its children.
// Integers are 64-bit signed, as stored on disk; accessors answer nothing for another kind.
class PlistValue {
public:
    using Array = std::vector<PlistValue>;
    using Dictionary = std::map<std::string, PlistValue, std::less<>>;

    enum class Kind { dictionary, array, string, integer, real, boolean, data, date, uid };

    PlistValue() : value_(Dictionary{}) {}
    PlistValue(Dictionary value) : value_(std::move(value)) {}
    PlistValue(Array value) : value_(std::move(value)) {}
    PlistValue(std::string value) : value_(std::move(value)) {}
    PlistValue(const char* value) : value_(std::string(value)) {}
    PlistValue(std::int64_t value) : value_(value) {}
    PlistValue(int value) : value_(std::int64_t{value}) {}
    PlistValue(double value) : value_(value) {}
    PlistValue(bool value) : value_(value) {}
    PlistValue(PlistData value) : value_(std::move(value)) {}
    PlistValue(Date value) : value_(value) {}
    PlistValue(PlistUid value) : value_(value) {}

    Kind kind() const { return static_cast<Kind>(value_.index()); }

    const Dictionary* dictionary() const { return std::get_if<Dictionary>(&value_); }
    const Array* array() const { return std::get_if<Array>(&value_); }
    const std::string* string() const { return std::get_if<std::string>(&value_); }
    const std::string* data() const;
    std::optional<std::int64_t> integer() const;
    std::optional<double> real() const;
    std::optional<bool> boolean() const;
    std::optional<Date> date() const;
    std::optional<std::uint64_t> uid() const;

    // The value under `key` when this is a dictionary holding it, else null.
    const PlistValue* find(std::string_view key) const;
    // The text under `key`, when this is a dictionary and that value is a string.
    const std::string* stringFor(std::string_view key) const;

    friend bool operator==(const PlistValue&, const PlistValue&) = default;

private:
    // The alternatives follow the order of Kind.
    std::variant<Dictionary, Array, std::string, std::int64_t, double, bool, PlistData, Date, PlistUid> value_;
};

}  // namespace corvanta
