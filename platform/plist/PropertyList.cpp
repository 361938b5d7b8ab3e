/*
 * Converts property-list bytes into PlistValue trees and back, leaving the XML and binary formats
 * to libplist. Input passes a size cap, then goes either to the OpenStep parser or to parsedNode,
 * which runs the structure checks before libplist builds its tree; fromNode converts that tree
 * recursively and toNode builds one from a value. Dates go around libplist's own accessors: in
 * both directions they travel as a one-object binary list. Setting a single key edits libplist's
 * tree in place, so the untouched entries of an XML or binary list are never converted.
 */
#include "platform/plist/PropertyList.h"

#include <plist/plist.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

#include "platform/foundation/FileIO.h"
#include "platform/plist/OpenStepPlist.h"
#include "platform/plist/PlistStructureCheck.h"
#include "platform/plist/XmlPlistKeyScan.h"

namespace corvanta {
namespace {

// plist_free releases a node with everything below it, so a Node may own only a root. Children met
// while walking a tree stay plain plist_t and die with their root.
struct NodeDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

// For the keys that plist_dict_next_item allocates and leaves to the caller to free.
struct MallocDeleter {
    void operator()(char* text) const { std::free(text); }
};
using MallocText = std::unique_ptr<char, MallocDeleter>;

constexpr std::string_view binaryMagic = "bplist00";
// One set of limits serves the binary check, the XML nesting check, the OpenStep parser and
// fromNode's own depth test, so all of them refuse at the same configured depth.
const PlistStructureLimits structureLimits{};

// The high nibble 3 means a date and the low nibble gives the size as a power of two, 2^3 = 8
// bytes, which is why both date routines move exactly eight bytes after it.
constexpr std::uint8_t dateMarker = 0x33;

// Within this many seconds of the reference date a date converts to the microsecond; beyond it
// the clock's own range ends (about 1678-2262) and the date saturates.
constexpr double exactDateRangeSeconds = 8e9;

// Copying the bytes is the defined way to see a double's bits; a pointer cast would break the
// aliasing rules.
std::uint64_t bitsOf(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double doubleFromBits(std::uint64_t bits) {
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A date is stored as a double of seconds since the reference date; read to the nearest microsecond.
Date dateFromStoredSeconds(double seconds) {
    // The test is negated so that NaN, for which every comparison is false, also leaves here.
    // Otherwise it would reach the integer casts below, whose result would be undefined.
    if (!(std::abs(seconds) < exactDateRangeSeconds)) return dateFromReferenceSeconds(seconds);
    // Flooring keeps the fraction non-negative for dates before the reference: -1.25 gives whole
    // -2 and 750000 microseconds, which add up to -1.25 again. A fraction that rounds up to
    // 1000000 simply carries into the next second.
    const double whole = std::floor(seconds);
    const auto microseconds = std::llround((seconds - whole) * 1e6);
    return Date(std::chrono::seconds(static_cast<std::int64_t>(whole) + referenceDateOffsetSeconds) +
                std::chrono::microseconds(microseconds));
}

// The inverse of dateFromStoredSeconds, with the same split: 1.25 seconds before the reference
// becomes -2 whole seconds plus 750000 microseconds, stored as -1.25. The floor keeps the
// remainder between 0 and 999999.
double storedSecondsOf(Date date) {
    const auto sinceReference = std::chrono::round<std::chrono::microseconds>(date.time_since_epoch()) -
                                std::chrono::seconds(referenceDateOffsetSeconds);
    const auto whole = std::chrono::floor<std::chrono::seconds>(sinceReference);
    return static_cast<double>(whole.count()) + static_cast<double>((sinceReference - whole).count()) / 1e6;
}

// libplist 2.2 hands dates out only as 32-bit seconds with truncated microseconds, so the stored
// double is read from the node's own binary form: one object, right after the magic.
Result<Date, PlistError> dateFromNode(plist_t node) {
    char* raw = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(node, &raw, &length);
    // Ownership is taken before the checks, so the malformed return frees the buffer too.
    const std::unique_ptr<char, decltype(&plist_to_bin_free)> owned(raw, &plist_to_bin_free);
    constexpr std::size_t valueStart = binaryMagic.size() + 1;
    // Eight magic bytes, the marker at index 8 and the double at 9 to 16 need at least 17 bytes;
    // the length is tested before the marker is read.
    if (!raw || length < valueStart + 8 || static_cast<std::uint8_t>(raw[binaryMagic.size()]) != dateMarker) {
        return fail(PlistError::malformed);
    }
    std::uint64_t bits = 0;
    // The format is big-endian, so shifting in one byte at a time gives the right value whatever
    // the host's byte order.
    for (std::size_t i = 0; i < 8; ++i) bits = (bits << 8) | static_cast<std::uint8_t>(raw[valueStart + i]);
    return dateFromStoredSeconds(doubleFromBits(bits));
}

// The counterpart for writing: a one-object binary list holding the double, parsed into a node.
Node newDate(Date date) {
    std::string bytes(binaryMagic);
    bytes += static_cast<char>(dateMarker);
    const std::uint64_t bits = bitsOf(storedSecondsOf(date));
    for (int shift = 56; shift >= 0; shift -= 8) bytes += static_cast<char>((bits >> shift) & 0xFF);
    // 8 magic bytes, 1 marker and 8 value bytes put the offset table at 17. It has a single
    // one-byte entry, 8, because the object starts right after the magic.
    const std::size_t offsetTable = bytes.size();
    bytes += static_cast<char>(binaryMagic.size());  // the object's offset
    // The 32-byte trailer starts here: six zero bytes, the two widths, then three 64-bit numbers.
    bytes += std::string(6, '\0');
    bytes += '\x01';  // offset width
    bytes += '\x01';  // reference width
    // In order: the number of objects, the index of the root object, and the position of the
    // offset table. Both widths above are 1 because every offset and index here fits in a byte.
    for (const std::uint64_t field : {std::uint64_t{1}, std::uint64_t{0}, std::uint64_t{offsetTable}}) {
        for (int shift = 56; shift >= 0; shift -= 8) bytes += static_cast<char>((field >> shift) & 0xFF);
    }
    plist_t node = nullptr;
    plist_from_bin(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &node);
    return Node(node);
}

// Declared ahead because the container readers and fromNode call each other. The depth counts the
// containers above a node, so a root is at 0.
Result<PlistValue, PlistError> fromNode(plist_t node, std::size_t depth);

Result<PlistValue, PlistError> fromArray(plist_t node, std::size_t depth) {
    PlistValue::Array items;
    items.reserve(plist_array_get_size(node));
    // Walked with an iterator: indexed access costs a list walk per item in libplist 2.2.
    plist_array_iter iterator = nullptr;
    plist_array_new_iter(node, &iterator);
    // The iterator is a malloc'd block that the caller must free; owning it here covers the early
    // return on a bad item.
    const std::unique_ptr<void, decltype(&std::free)> ownedIterator(iterator, &std::free);
    for (;;) {
        plist_t child = nullptr;
        plist_array_next_item(node, iterator, &child);
        if (!child) break;
        auto item = fromNode(child, depth + 1);
        // One bad item fails the whole list: the error goes up unchanged and the items converted
        // so far are dropped.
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
        // Owned before the end test, so the key is freed on every way out of the loop body.
        const MallocText key(rawKey);
        if (!child) break;
        auto value = fromNode(child, depth + 1);
        if (!value) return value;
        // If the tree holds a key twice, emplace keeps the first value met and ignores the later
        // one.
        entries.emplace(key ? key.get() : "", std::move(value).value());
    }
    return PlistValue(std::move(entries));
}

Result<PlistValue, PlistError> fromNode(plist_t node, std::size_t depth) {
    if (!node) return fail(PlistError::malformed);
    // Bounds the recursion even for short XML lists, for which parsedNode skips its separate
    // nesting check.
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
            // All 64 bits set becomes -1; toNode casts the other way and gets the same bits back.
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
        case PLIST_DATE: {
            auto date = dateFromNode(node);
            if (!date) return fail(date.error());
            return PlistValue(date.value());
        }
        case PLIST_UID: {
            std::uint64_t index = 0;
            plist_get_uid_val(node, &index);
            return PlistValue(PlistUid{index});
        }
        // A node type without a counterpart in PlistValue fails the parse instead of being left
        // out unnoticed.
        default: return fail(PlistError::malformed);
    }
}

// Builds a tree the caller owns. Each child is released into its container, which then frees it; a
// Node that kept its child as well would free it twice.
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
    // Reached only if kind() matches no case above; callers still get a real node.
    return Node(plist_new_dict());
}

// Parses XML or binary bytes into libplist's tree, after the structure checks.
Result<Node, PlistError> parsedNode(std::string_view bytes) {
    // libplist takes 32-bit lengths, so without this test the cast below would cut a larger size
    // short.
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) return fail(PlistError::tooLarge);
    if (bytes.empty()) return fail(PlistError::malformed);
    const bool binary = bytes.substr(0, binaryMagic.size()) == binaryMagic;
    // Nesting deeper than the limit takes an opening tag of at least six bytes ("<dict>") per level.
    const bool canNestTooDeep = bytes.size() > 6 * structureLimits.maxDepth;
    // Binary lists are checked at any size: their nesting comes from object references, so a few
    // bytes can describe a deep or even circular structure.
    if (binary || canNestTooDeep) {
        const auto checked = binary ? checkBinaryPlistStructure(bytes, structureLimits)
                                    : checkXmlPlistNesting(bytes, structureLimits.maxDepth);
        if (!checked) return fail(checked.error());
    }
    plist_t raw = nullptr;
    const auto length = static_cast<std::uint32_t>(bytes.size());
    if (binary) {
        plist_from_bin(bytes.data(), length, &raw);
    } else {
        plist_from_xml(bytes.data(), length, &raw);
    }
    // raw starts as null and is still null when libplist could not build a tree, so this covers
    // both formats.
    if (!raw) return fail(PlistError::malformed);
    return Node(raw);
}

// Gives an empty string when libplist produces no buffer. The bytes are copied out so that
// libplist's own buffer can be freed here.
std::string binaryBytes(plist_t root) {
    char* raw = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root, &raw, &length);
    std::string bytes(raw ? raw : "", raw ? length : 0);
    plist_to_bin_free(raw);
    return bytes;
}

}  // namespace

Result<PlistValue, PlistError> parsePropertyList(std::string_view bytes, std::size_t maxBytes) {
    if (bytes.size() > maxBytes) return fail(PlistError::tooLarge);
    if (looksLikeOpenStepPropertyList(bytes)) return parseOpenStepPropertyList(bytes, structureLimits);
    // The tree lives until this function returns; fromNode copies strings and data out of it, so
    // the result does not depend on it.
    auto root = parsedNode(bytes);
    if (!root) return fail(root.error());
    return fromNode(root.value().get(), 0);
}

Result<PlistValue, PlistError> parsePropertyListKeys(std::string_view bytes, std::size_t maxBytes,
                                                     std::span<const char* const> keys) {
    if (bytes.size() > maxBytes) return fail(PlistError::tooLarge);
    // Old-style lists are rare and read by our own small parser: kept whole.
    if (looksLikeOpenStepPropertyList(bytes)) return parseOpenStepPropertyList(bytes, structureLimits);
    // The common case, an XML dictionary whose asked entries are strings, needs no tree.
    if (auto scanned = scanXmlPlistStrings(bytes, keys)) return PlistValue(std::move(*scanned));
    auto root = parsedNode(bytes);
    if (!root) return fail(root.error());
    plist_t node = root.value().get();
    if (plist_get_node_type(node) != PLIST_DICT) return fromNode(node, 0);
    PlistValue::Dictionary kept;
    for (const char* key : keys) {
        plist_t child = plist_dict_get_item(node, key);
        if (!child) continue;
        // Depth 1 is where a root entry stands in a full conversion, so the nesting limit falls at
        // the same place. Keys the dictionary lacks are skipped, and a key asked for twice is kept
        // once.
        auto value = fromNode(child, 1);
        if (!value) return value;
        kept.emplace(key, std::move(value).value());
    }
    return PlistValue(std::move(kept));
}

Result<std::string, PlistError> binaryPropertyListSettingValue(std::string_view bytes, std::string_view key,
                                                               const std::optional<PlistValue>& value,
                                                               std::size_t maxBytes) {
    if (bytes.size() > maxBytes) return fail(PlistError::tooLarge);
    // Only a starting value: both branches below either replace it or return.
    Result<Node, PlistError> root = fail(PlistError::malformed);
    if (looksLikeOpenStepPropertyList(bytes)) {
        // Its values are all strings, data and containers: the value tree holds them exactly.
        auto parsed = parseOpenStepPropertyList(bytes, structureLimits);
        if (!parsed) return fail(parsed.error());
        root = toNode(parsed.value());
    } else {
        root = parsedNode(bytes);
    }
    if (!root) return fail(root.error());
    plist_t dictionary = root.value().get();
    if (plist_get_node_type(dictionary) != PLIST_DICT) return fail(PlistError::malformed);
    // libplist wants NUL-terminated keys, which a string_view does not promise. The key therefore
    // ends at its first NUL.
    const std::string ownedKey(key);
    if (value) {
        // The dictionary takes over the released node, and an existing value under the key is
        // replaced.
        plist_dict_set_item(dictionary, ownedKey.c_str(), toNode(*value).release());
    } else if (plist_dict_get_item(dictionary, ownedKey.c_str())) {
        plist_dict_remove_item(dictionary, ownedKey.c_str());
    }
    return binaryBytes(dictionary);
}

Result<PlistValue, PlistError> readPropertyListFile(const std::string& path, std::size_t maxBytes) {
    const auto bytes = readFile(path, maxBytes);
    // EFBIG becomes tooLarge, the same error the parser gives for its cap; other read errors
    // become unreadable.
    if (!bytes) return fail(bytes.error().code == EFBIG ? PlistError::tooLarge : PlistError::unreadable);
    return parsePropertyList(bytes.value(), maxBytes);
}

// The temporary Node lives to the end of the full expression, so the tree outlasts the call that
// reads it.
std::string binaryPropertyList(const PlistValue& value) { return binaryBytes(toNode(value).get()); }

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
