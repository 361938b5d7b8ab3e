#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Result.h"

namespace corvanta {

using Json = nlohmann::json;

// Thrown only inside from_json functions; decodeJson turns it into a value at the boundary.
struct JsonDecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Strict member readers: a missing member or a value of the wrong type is a decoding error,
// never a silent conversion. The "optional" readers take a missing member or null as absent.
namespace jsonfield {

const Json& member(const Json& object, std::string_view key);
std::string string(const Json& object, std::string_view key);
bool boolean(const Json& object, std::string_view key);
std::int64_t integer(const Json& object, std::string_view key);
double number(const Json& object, std::string_view key);
const Json& array(const Json& object, std::string_view key);
const Json& object(const Json& object, std::string_view key);

std::optional<std::string> optionalString(const Json& object, std::string_view key);
std::optional<bool> optionalBoolean(const Json& object, std::string_view key);
std::optional<std::int64_t> optionalInteger(const Json& object, std::string_view key);
std::optional<double> optionalNumber(const Json& object, std::string_view key);
// Null for a missing or null member, else the member, which must be an array.
const Json* optionalArray(const Json& object, std::string_view key);

std::string asString(const Json& value);
std::int64_t asInteger(const Json& value);

}  // namespace jsonfield

// Arrays and objects nested deeper than this are refused before anything is built: our deepest file,
// an uninstall record with its snapshots, nests 7 levels.
constexpr std::size_t maximumJsonDepth = 64;

// Whether the text nests arrays and objects deeper than maximumJsonDepth (brackets inside strings
// do not count). One pass, no allocation; the text need not be well formed.
bool jsonNestsTooDeep(std::string_view text);

// Parses JSON text of at most maxBytes and at most maximumJsonDepth levels; never throws.
Result<Json, std::string> parseJson(std::string_view text, std::size_t maxBytes = 64u << 20);

// Parses and decodes with T's from_json; any fault is an error value.
template <typename T>
Result<T, std::string> decodeJson(std::string_view text, std::size_t maxBytes = 64u << 20) {
    auto parsed = parseJson(text, maxBytes);
    if (!parsed) return fail(parsed.error());
    try {
        return parsed.value().template get<T>();
    } catch (const std::exception& error) {
        return fail(std::string(error.what()));
    }
}

template <typename T>
Result<T, std::string> decodeJsonValue(const Json& value) {
    try {
        return value.template get<T>();
    } catch (const std::exception& error) {
        return fail(std::string(error.what()));
    }
}

// Parses a JSON array of at most maxBytes (and maximumJsonDepth levels) and hands each element to `consume` as soon as it is
// complete, so that only one element's document exists at a time; `consume` returns false to
// stop. Anything but an array, or malformed text, is an error. Never throws.
Result<Done, std::string> parseJsonArrayElements(std::string_view text, std::size_t maxBytes,
                                                 const std::function<bool(Json&&)>& consume);

// Decodes a JSON array element by element with T's from_json; any fault is an error value.
template <typename T>
Result<std::vector<T>, std::string> decodeJsonArray(std::string_view text, std::size_t maxBytes) {
    std::vector<T> items;
    std::string refused;
    auto parsed = parseJsonArrayElements(text, maxBytes, [&](Json&& element) {
        auto item = decodeJsonValue<T>(element);
        if (!item) {
            refused = item.error();
            return false;
        }
        items.push_back(std::move(item).value());
        return true;
    });
    if (!refused.empty()) return fail(std::move(refused));
    if (!parsed) return fail(parsed.error());
    return items;
}

}  // namespace corvanta
