#include "platform/foundation/Json.h"

namespace corvanta {
namespace jsonfield {
namespace {

[[noreturn]] void wrongType(std::string_view key, std::string_view expected) {
    throw JsonDecodeError("member \"" + std::string(key) + "\" is not " + std::string(expected));
}

const Json* find(const Json& object, std::string_view key) {
    if (!object.is_object()) throw JsonDecodeError("expected an object");
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const Json* present(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    return (value == nullptr || value->is_null()) ? nullptr : value;
}

}  // namespace

const Json& member(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    if (value == nullptr) throw JsonDecodeError("missing member \"" + std::string(key) + "\"");
    return *value;
}

std::string string(const Json& object, std::string_view key) {
    const Json& value = member(object, key);
    if (!value.is_string()) wrongType(key, "a string");
    return value.get<std::string>();
}

bool boolean(const Json& object, std::string_view key) {
    const Json& value = member(object, key);
    if (!value.is_boolean()) wrongType(key, "a boolean");
    return value.get<bool>();
}

std::int64_t integer(const Json& object, std::string_view key) {
    const Json& value = member(object, key);
    if (!value.is_number_integer()) wrongType(key, "an integer");
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
        wrongType(key, "a 64-bit integer");
    return value.get<std::int64_t>();
}

double number(const Json& object, std::string_view key) {
    const Json& value = member(object, key);
    if (!value.is_number()) wrongType(key, "a number");
    return value.get<double>();
}

const Json& array(const Json& object, std::string_view key) {
    const Json& value = member(object, key);
    if (!value.is_array()) wrongType(key, "an array");
    return value;
}

const Json& object(const Json& parent, std::string_view key) {
    const Json& value = member(parent, key);
    if (!value.is_object()) wrongType(key, "an object");
    return value;
}

std::optional<std::string> optionalString(const Json& object, std::string_view key) {
    if (present(object, key) == nullptr) return std::nullopt;
    return string(object, key);
}

std::optional<bool> optionalBoolean(const Json& object, std::string_view key) {
    if (present(object, key) == nullptr) return std::nullopt;
    return boolean(object, key);
}

std::optional<std::int64_t> optionalInteger(const Json& object, std::string_view key) {
    if (present(object, key) == nullptr) return std::nullopt;
    return integer(object, key);
}

std::optional<double> optionalNumber(const Json& object, std::string_view key) {
    if (present(object, key) == nullptr) return std::nullopt;
    return number(object, key);
}

const Json* optionalArray(const Json& object, std::string_view key) {
    const Json* value = present(object, key);
    if (value != nullptr && !value->is_array()) wrongType(key, "an array");
    return value;
}

std::string asString(const Json& value) {
    if (!value.is_string()) throw JsonDecodeError("expected a string");
    return value.get<std::string>();
}

std::int64_t asInteger(const Json& value) {
    if (!value.is_number_integer()) throw JsonDecodeError("expected an integer");
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
        throw JsonDecodeError("expected a 64-bit integer");
    return value.get<std::int64_t>();
}

}  // namespace jsonfield

Result<Json, std::string> parseJson(std::string_view text, std::size_t maxBytes) {
    if (text.size() > maxBytes) return fail(std::string("JSON text is too large"));
    Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded()) return fail(std::string("JSON text is malformed"));
    return parsed;
}

}  // namespace corvanta
