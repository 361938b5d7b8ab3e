#include "platform/plist/PropertyList.h"

#include <plist/plist.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

#include "platform/foundation/FileIO.h"
#include "platform/plist/PlistStructureCheck.h"

namespace corvanta {
namespace {

struct NodeDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

struct MallocDeleter {
    void operator()(char* text) const { std::free(text); }
};
using MallocText = std::unique_ptr<char, MallocDeleter>;

constexpr std::string_view binaryMagic = "bplist00";
const PlistStructureLimits structureLimits{};

// libplist counts dates in seconds and microseconds from the reference date.
Date dateFromNode(plist_t node) {
    std::int32_t seconds = 0;
    std::int32_t microseconds = 0;
    plist_get_date_val(node, &seconds, &microseconds);
    return Date(std::chrono::seconds(std::int64_t{seconds} + referenceDateOffsetSeconds) +
                std::chrono::microseconds(microseconds));
}

Result<PlistValue, PlistError> fromNode(plist_t node, std::size_t depth);

Result<PlistValue, PlistError> fromArray(plist_t node, std::size_t depth) {
    PlistValue::Array items;
    items.reserve(plist_array_get_size(node));
    // Walked with an iterator: indexed access costs a list walk per item in libplist 2.2.
    plist_array_iter iterator = nullptr;
    plist_array_new_iter(node, &iterator);
    const std::unique_ptr<void, decltype(&std::free)> ownedIterator(iterator, &std::free);
    for (;;) {
        plist_t child = nullptr;
        plist_array_next_item(node, iterator, &child);
        if (!child) break;
        auto item = fromNode(child, depth + 1);
        if (!item) return item;
        items.push_back(std::move(item).value());
    }
    return PlistValue(std::move(items));
}

Result<PlistValue, PlistError> fromDictionary(plist_t node, std::size_t depth) {
    PlistValue::Dictionary entries;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(node, &iterator);
    const std::unique_ptr<void, decltype(&std::free)> ownedIterator(iterator, &std::free);
    for (;;) {
        char* rawKey = nullptr;
        plist_t child = nullptr;
        plist_dict_next_item(node, iterator, &rawKey, &child);
        const MallocText key(rawKey);
        if (!child) break;
        auto value = fromNode(child, depth + 1);
        if (!value) return value;
        entries.emplace(key ? key.get() : "", std::move(value).value());
    }
    return PlistValue(std::move(entries));
}

Result<PlistValue, PlistError> fromNode(plist_t node, std::size_t depth) {
    if (!node) return fail(PlistError::malformed);
    if (depth >= structureLimits.maxDepth) return fail(PlistError::tooDeep);
    switch (plist_get_node_type(node)) {
        case PLIST_DICT: return fromDictionary(node, depth);
        case PLIST_ARRAY: return fromArray(node, depth);
        case PLIST_STRING: {
            std::uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            return PlistValue(std::string(text ? text : "", text ? length : 0));
        }
        case PLIST_UINT: {
            // The 64 bits come back unsigned; the stored form of an integer is signed.
            std::uint64_t bits = 0;
            plist_get_uint_val(node, &bits);
            return PlistValue(static_cast<std::int64_t>(bits));
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return PlistValue(value);
        }
        case PLIST_BOOLEAN: {
            std::uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return PlistValue(value != 0);
        }
        case PLIST_DATA: {
            std::uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            return PlistValue(PlistData{std::string(bytes ? bytes : "", bytes ? length : 0)});
        }
        case PLIST_DATE: return PlistValue(dateFromNode(node));
        case PLIST_UID: {
            std::uint64_t index = 0;
            plist_get_uid_val(node, &index);
            return PlistValue(PlistUid{index});
        }
        default: return fail(PlistError::malformed);
    }
}

Node newDate(Date date) {
    const auto sinceReference = std::chrono::duration_cast<std::chrono::microseconds>(date.time_since_epoch()) -
                                std::chrono::seconds(referenceDateOffsetSeconds);
    const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceReference);
    const auto microseconds = (sinceReference - seconds).count();
    constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    constexpr auto highest = std::numeric_limits<std::int32_t>::max();
    if (seconds.count() < lowest) return Node(plist_new_date(lowest, 0));
    if (seconds.count() > highest) return Node(plist_new_date(highest, 0));
    return Node(plist_new_date(static_cast<std::int32_t>(seconds.count()), static_cast<std::int32_t>(microseconds)));
}

Node toNode(const PlistValue& value) {
    switch (value.kind()) {
        case PlistValue::Kind::dictionary: {
            Node node(plist_new_dict());
            for (const auto& [key, child] : *value.dictionary()) plist_dict_set_item(node.get(), key.c_str(), toNode(child).release());
            return node;
        }
        case PlistValue::Kind::array: {
            Node node(plist_new_array());
            for (const auto& child : *value.array()) plist_array_append_item(node.get(), toNode(child).release());
            return node;
        }
        case PlistValue::Kind::string: return Node(plist_new_string(value.string()->c_str()));
        case PlistValue::Kind::integer: return Node(plist_new_uint(static_cast<std::uint64_t>(*value.integer())));
        case PlistValue::Kind::real: return Node(plist_new_real(*value.real()));
        case PlistValue::Kind::boolean: return Node(plist_new_bool(*value.boolean() ? 1 : 0));
        case PlistValue::Kind::data: return Node(plist_new_data(value.data()->data(), value.data()->size()));
        case PlistValue::Kind::date: return newDate(*value.date());
        case PlistValue::Kind::uid: return Node(plist_new_uid(*value.uid()));
    }
    return Node(plist_new_dict());
}

}  // namespace

Result<PlistValue, PlistError> parsePropertyList(std::string_view bytes, std::size_t maxBytes) {
    if (bytes.size() > maxBytes || bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
        return fail(PlistError::tooLarge);
    }
    if (bytes.empty()) return fail(PlistError::malformed);
    const bool binary = bytes.substr(0, binaryMagic.size()) == binaryMagic;
    const auto checked = binary ? checkBinaryPlistStructure(bytes, structureLimits)
                                : checkXmlPlistNesting(bytes, structureLimits.maxDepth);
    if (!checked) return fail(checked.error());
    plist_t raw = nullptr;
    const auto length = static_cast<std::uint32_t>(bytes.size());
    if (binary) {
        plist_from_bin(bytes.data(), length, &raw);
    } else {
        plist_from_xml(bytes.data(), length, &raw);
    }
    const Node root(raw);
    if (!root) return fail(PlistError::malformed);
    return fromNode(root.get(), 0);
}

Result<PlistValue, PlistError> readPropertyListFile(const std::string& path, std::size_t maxBytes) {
    const auto bytes = readFile(path, maxBytes);
    if (!bytes) return fail(bytes.error().code == EFBIG ? PlistError::tooLarge : PlistError::unreadable);
    return parsePropertyList(bytes.value(), maxBytes);
}

std::string binaryPropertyList(const PlistValue& value) {
    const Node root = toNode(value);
    char* raw = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root.get(), &raw, &length);
    std::string bytes(raw ? raw : "", raw ? length : 0);
    plist_to_bin_free(raw);
    return bytes;
}

std::string xmlPropertyList(const PlistValue& value) {
    const Node root = toNode(value);
    char* raw = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(root.get(), &raw, &length);
    std::string text(raw ? raw : "", raw ? length : 0);
    plist_to_xml_free(raw);
    return text;
}

}  // namespace corvanta
