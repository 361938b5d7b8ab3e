#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/FileURL.h"
#include "platform/foundation/Json.h"

namespace corvanta {

// Readers and writers of the value forms shared by the stored records. Readers throw
// JsonDecodeError (only inside from_json); optional readers take a missing member or null as absent.
namespace recordcoding {

// A canonical 8-4-4-4-12 UUID text, returned in upper case.
std::string uuid(const Json& object, std::string_view key);
// An absolute "file://" URL text.
FileURL fileURL(const Json& object, std::string_view key);
std::optional<FileURL> optionalFileURL(const Json& object, std::string_view key);
// ISO 8601 date-time text.
Date date(const Json& object, std::string_view key);
std::optional<Date> optionalDate(const Json& object, std::string_view key);

Json encode(const FileURL& url);
Json encode(Date date);

template <typename T>
std::vector<T> list(const Json& object, std::string_view key) {
    return jsonfield::array(object, key).get<std::vector<T>>();
}

template <typename T>
std::optional<std::vector<T>> optionalList(const Json& object, std::string_view key) {
    const Json* value = jsonfield::optionalArray(object, key);
    if (value == nullptr) return std::nullopt;
    return value->get<std::vector<T>>();
}

// A member read with T's own decoding (a nested record checks that it is an object).
template <typename T>
T value(const Json& object, std::string_view key) {
    return jsonfield::member(object, key).get<T>();
}

template <typename T>
std::optional<T> optionalValue(const Json& object, std::string_view key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    return it->get<T>();
}

// Writes the member only when the value is present.
template <typename T>
void putOptional(Json& object, std::string_view key, const std::optional<T>& value) {
    if (!value) return;
    if constexpr (std::is_same_v<T, FileURL> || std::is_same_v<T, Date>)
        object[std::string(key)] = encode(*value);
    else
        object[std::string(key)] = *value;
}

}  // namespace recordcoding
}  // namespace corvanta
