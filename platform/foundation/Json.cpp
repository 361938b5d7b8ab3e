/*
 * Reads JSON text and members strictly, reporting a fault instead of converting a value. The
 * readers that take a key all go through find and throw JsonDecodeError, while the two parsers
 * return a Result. Both parsers check the size, then the nesting, before the library builds
 * anything. The array parser feeds SAX events to ArrayElementBuilder, which passes finished
 * elements to the consumer and keeps the reason when the text itself is at fault.
 */
#include "platform/foundation/Json.h"

#include <vector>

namespace corvanta {
namespace jsonfield {
namespace {

[[noreturn]] void wrongType(std::string_view key, std::string_view expected) {
    throw JsonDecodeError("member \"" + std::string(key) + "\" is not " + std::string(expected));
}

// Gives a pointer into the object, valid only while that object lives unchanged. A member holding
// null still gives a pointer; only a missing one gives nullptr.
const Json* find(const Json& object, std::string_view key) {
    if (!object.is_object()) throw JsonDecodeError("expected an object");
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Folds a null member into the missing case for the optional readers. The required readers skip
// this step, so there a null fails the type check.
const Json* present(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    return (value == nullptr || value->is_null()) ? nullptr : value;
}

}  // namespace

// The reference points into the caller's object and must not outlive it. Null passes here, as only
// absence is checked.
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
    // The library keeps non-negative parsed integers as unsigned, so 9223372036854775808 passes
    // the integer test above; without this check the conversion would turn it into a negative
    // number.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
        wrongType(key, "a 64-bit integer");
    return value.get<std::int64_t>();
}

double number(const Json& object, std::string_view key) {
    const Json& value = member(object, key);
    // Integers count as numbers too, so 3 reads as 3.0.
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
    // Presence is settled first, then the strict reader looks the member up again and checks its
    // type, so a wrong type throws rather than reading as absent.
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

namespace {

// SAX events of a top-level array, built into one document per element. Each finished element
// goes to the consumer at once, so no document of the whole array ever exists.
class ArrayElementBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    // Only a reference to the consumer is kept, so it must outlive the builder.
    explicit ArrayElementBuilder(const std::function<bool(Json&&)>& consume) : consume_(consume) {}

    const std::string& failure() const { return failure_; }

    bool null() { return add(Json(nullptr)); }
    bool boolean(bool value) { return add(Json(value)); }
    bool number_integer(number_integer_t value) { return add(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return add(Json(value)); }
    bool number_float(number_float_t value, const string_t&) { return add(Json(value)); }
    bool string(string_t& value) { return add(Json(std::move(value))); }
    bool binary(binary_t& value) { return add(Json::binary(std::move(value))); }
    bool key(string_t& key) {
        // The key arrives before its value and waits here until add or open takes it.
        pendingKey_ = std::move(key);
        return true;
    }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) {
        // The first bracket only marks the root as entered and pushes nothing, so an empty open_
        // afterwards means "directly inside the root". Later arrays are opened as containers.
        if (!insideRoot_ && open_.empty()) return insideRoot_ = true;
        return open(Json::array());
    }
    // With nothing open, this bracket ends the root itself, which has no document to hand over.
    bool end_array() { return open_.empty() ? true : close(); }
    bool parse_error(std::size_t, const std::string&, const Json::exception&) {
        failure_ = "JSON text is malformed";
        return false;
    }

private:
    struct OpenContainer {
        Json value;
        // Kept with the container because keys read inside it overwrite pendingKey_.
        std::string key;  // its key in the enclosing object
    };

    bool notAnArray() {
        failure_ = "JSON text is not an array";
        return false;
    }

    // Places a finished value: under the pending key of an open object, at the end of an open
    // array, or, with nothing open, with the consumer as a whole element. A false from the
    // consumer stops the parse. A value before the root bracket means the text is no array.
    bool add(Json value) {
        if (!insideRoot_) return notAnArray();
        if (open_.empty()) return consume_(std::move(value));
        Json& parent = open_.back().value;
        if (parent.is_object()) {
            // A repeated key replaces the earlier value.
            parent[std::move(pendingKey_)] = std::move(value);
        } else {
            parent.push_back(std::move(value));
        }
        return true;
    }

    bool open(Json container) {
        if (!insideRoot_) return notAnArray();
        open_.push_back(OpenContainer{std::move(container), std::move(pendingKey_)});
        return true;
    }

    // The container is popped before add runs, so add sees its parent. In [{"a":[1]}], closing the
    // inner array restores the key "a" and stores [1] under it; closing the object leaves open_
    // empty, so the object goes to the consumer.
    bool close() {
        OpenContainer finished = std::move(open_.back());
        open_.pop_back();
        pendingKey_ = std::move(finished.key);
        return add(std::move(finished.value));
    }

    const std::function<bool(Json&&)>& consume_;
    std::vector<OpenContainer> open_;
    std::string pendingKey_;
    bool insideRoot_ = false;
    std::string failure_;
};

}  // namespace

bool jsonNestsTooDeep(std::string_view text) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // The character after a backslash cannot end the string, so brackets following an
            // escaped quote still count as text.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                // The 64th open level passes and the 65th ends the scan.
                if (++depth > maximumJsonDepth) return true;
                break;
            case ']':
            case '}':
                // An unbalanced close is the parser's to refuse.
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return false;
}

Result<Done, std::string> parseJsonArrayElements(std::string_view text, std::size_t maxBytes,
                                                 const std::function<bool(Json&&)>& consume) {
    if (text.size() > maxBytes) return fail(std::string("JSON text is too large"));
    if (jsonNestsTooDeep(text)) return fail(std::string("JSON text nests too deeply"));
    ArrayElementBuilder builder(consume);
    if (Json::sax_parse(text.begin(), text.end(), &builder)) return Done{};
    // The builder leaves its failure text empty only when the consumer returned false, so stopping
    // early is reported as an error too. Elements handed over before a fault are not taken back.
    return fail(builder.failure().empty() ? std::string("JSON array element was refused") : builder.failure());
}

Result<Json, std::string> parseJson(std::string_view text, std::size_t maxBytes) {
    if (text.size() > maxBytes) return fail(std::string("JSON text is too large"));
    if (jsonNestsTooDeep(text)) return fail(std::string("JSON text nests too deeply"));
    // The last argument turns parse exceptions off; malformed text comes back as a discarded value
    // instead.
    Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded()) return fail(std::string("JSON text is malformed"));
    return parsed;
}

}  // namespace corvanta
