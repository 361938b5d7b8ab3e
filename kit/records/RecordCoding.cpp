/*
 * Reads and writes the text forms of UUIDs, file URLs and dates for the stored records. Each
 * reader first fetches the member as a string, then parses it, and a text that does not parse ends
 * in one shared error naming the key. Required and optional readers share the same parsers.
 */
#include "kit/records/RecordCoding.h"

#include "platform/foundation/Uuid.h"

namespace corvanta::recordcoding {
namespace {

// Being noreturn, it lets the callers dereference their optional right after the check.
[[noreturn]] void malformed(std::string_view key, std::string_view what) {
    throw JsonDecodeError("member \"" + std::string(key) + "\" is not " + std::string(what));
}

FileURL parsedURL(std::string_view key, const std::string& text) {
    auto url = FileURL::fromString(text);
    if (!url) malformed(key, "a file URL");
    return *std::move(url);
}

Date parsedDate(std::string_view key, const std::string& text) {
    const auto parsed = parseISO8601(text);
    if (!parsed) malformed(key, "an ISO 8601 date");
    return *parsed;
}

}  // namespace

std::string uuid(const Json& object, std::string_view key) {
    const std::string text = jsonfield::string(object, key);
    // The check comes before the conversion, so only a well-formed text is put into canonical
    // form.
    if (!isUuidString(text)) malformed(key, "a UUID");
    return canonicalUuidString(text);
}

FileURL fileURL(const Json& object, std::string_view key) { return parsedURL(key, jsonfield::string(object, key)); }

std::optional<FileURL> optionalFileURL(const Json& object, std::string_view key) {
    const auto text = jsonfield::optionalString(object, key);
    if (!text) return std::nullopt;
    return parsedURL(key, *text);
}

Date date(const Json& object, std::string_view key) { return parsedDate(key, jsonfield::string(object, key)); }

std::optional<Date> optionalDate(const Json& object, std::string_view key) {
    const auto text = jsonfield::optionalString(object, key);
    // Only absence gives nullopt; a text that is present but malformed still throws.
    if (!text) return std::nullopt;
    return parsedDate(key, *text);
}

Json encode(const FileURL& url) { return url.absoluteString(); }

Json encode(Date date) { return formatISO8601(date); }

}  // namespace corvanta::recordcoding
