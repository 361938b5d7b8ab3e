/*
 * Builds .DS_Store files in two layers. DSStoreWriter encodes records, packs them into B-tree
 * nodes from the leaves upward and stores each node as a block; DSStoreBuilder then assigns the
 * addresses and lays out the file. Nodes refer to each other by block number, so children are
 * added before their parents and the tree header comes last. Offsets are only worked out in
 * build().
 */
#include "testing/DSStoreWriter.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace corvanta {
namespace {

constexpr std::size_t headerBytes = 32;  // "Bud1", root address, size, address copy, 16 unused bytes
constexpr std::size_t smallestBlock = 32;
constexpr std::size_t freeListCount = 32;

// A length of 33 gives 64, and 0 gives 32. The minimum of 32 keeps the low five bits of every
// aligned address free for the size exponent.
std::size_t sizeClass(std::size_t length) { return std::bit_ceil(std::max(length, smallestBlock)); }

std::size_t alignUp(std::size_t value, std::size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// Overwrites four bytes in big-endian order. The string must already reach at + 4, as indexing
// does not grow it.
void putU32(std::string& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
}

// Decodes well-formed UTF-8 written by tests.
std::vector<std::uint32_t> codePoints(const std::string& text) {
    std::vector<std::uint32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (i + length > text.size()) throw std::invalid_argument("truncated UTF-8");
        // The mask keeps the payload bits of the lead byte. For E2 82 AC the length is 3 and the
        // mask 0x0F, so point goes from 0x2 to 0x82 to 0x20AC.
        std::uint32_t point = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k) point = (point << 6) | (static_cast<std::uint8_t>(text[i + k]) & 0x3F);
        points.push_back(point);
        i += length;
    }
    return points;
}

void appendUnit(std::string& out, std::uint32_t unit) {
    out += static_cast<char>(unit >> 8);
    out += static_cast<char>(unit & 0xFF);
}

}  // namespace

// Slot 0 is taken from the start, so the first addBlock() returns 1 and a child number of 0 can
// mean "no child".
DSStoreBuilder::DSStoreBuilder() : blocks_(1) {}

std::uint32_t DSStoreBuilder::addBlock(std::string content) {
    blocks_.push_back(std::move(content));
    return static_cast<std::uint32_t>(blocks_.size() - 1);
}

// An unknown block number throws std::out_of_range. Content put in block 0 never reaches the file,
// because build() uses its own root there.
void DSStoreBuilder::replaceBlock(std::uint32_t block, std::string content) { blocks_.at(block) = std::move(content); }

void DSStoreBuilder::addTableOfContentsEntry(std::string name, std::uint32_t block) {
    tableOfContents_.emplace_back(std::move(name), block);
}

std::string DSStoreBuilder::build() const {
    const std::size_t count = blocks_.size();
    // The address table is padded to a multiple of 256 entries: 3 blocks still take 256 slots, or
    // 1024 bytes.
    const std::size_t paddedCount = alignUp(count, 256);
    std::string root = u32(static_cast<std::uint32_t>(count)) + u32(0);
    const std::size_t tableAt = root.size();
    // Zeros hold the place for now: the addresses depend on the root block's own size, which must
    // be final first.
    root.append(paddedCount * 4, '\0');
    root += u32(static_cast<std::uint32_t>(tableOfContents_.size()));
    for (const auto& [name, block] : tableOfContents_) {
        // The length takes a single byte, so a name must not exceed 255 bytes.
        root += static_cast<char>(name.size());
        root += name + u32(block);
    }
    root.append(freeListCount * 4, '\0');

    // The root block goes last so that cutting the file short cuts into it first.
    std::vector<std::uint32_t> addresses(count);
    std::size_t cursor = headerBytes;
    for (std::size_t i = 1; i <= count; ++i) {
        // With three blocks this visits 1, 2 and then 0.
        const std::size_t block = i % count;
        const std::size_t size = sizeClass(block == 0 ? root.size() : blocks_[block].size());
        cursor = alignUp(cursor, size);
        // The address carries the size's exponent in its low bits. A 40-byte first block has size
        // 64, moves the cursor from 32 to 64 and gets 64 | 6 = 70; the cursor then stands at 128.
        addresses[block] = static_cast<std::uint32_t>(cursor | std::countr_zero(size));
        cursor += size;
    }
    for (std::size_t i = 0; i < count; ++i) putU32(root, tableAt + 4 * i, addresses[i]);

    // Block offsets count from after the leading four-byte word, hence the 4 added here and when
    // the blocks are copied in.
    std::string file(4 + cursor, '\0');
    // The explicit length keeps the leading zero bytes, and splitting the literal stops \x01 from
    // taking the B as another hex digit.
    file.replace(0, 8, std::string("\x00\x00\x00\x01" "Bud1", 8));
    const std::uint32_t rootOffset = addresses[0] & ~0x1Fu;
    putU32(file, 8, rootOffset);
    putU32(file, 12, static_cast<std::uint32_t>(sizeClass(root.size())));
    putU32(file, 16, rootOffset);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& content = i == 0 ? root : blocks_[i];
        file.replace(4 + (addresses[i] & ~0x1Fu), content.size(), content);
    }
    return file;
}

std::string DSStoreBuilder::u32(std::uint32_t value) {
    std::string bytes(4, '\0');
    putU32(bytes, 0, value);
    return bytes;
}

std::string DSStoreBuilder::node(std::uint32_t rightmostChild, std::uint32_t count, const std::string& entries) {
    return u32(rightmostChild) + u32(count) + entries;
}

std::string DSStoreBuilder::treeHeader(std::uint32_t rootNode, std::uint32_t levels, std::uint32_t records,
                                       std::uint32_t nodes) {
    return u32(rootNode) + u32(levels) + u32(records) + u32(nodes) + u32(0x1000);
}

DSStoreWriter::Record DSStoreWriter::ustr(const std::string& filename, const std::string& structId,
                                          const std::string& text) {
    const std::string units = utf16BE(text);
    // The prefix counts UTF-16 units, not bytes: "ab" is stored as 2 followed by four bytes. A
    // blob's prefix counts bytes instead.
    return {filename, structId, "ustr", DSStoreBuilder::u32(static_cast<std::uint32_t>(units.size() / 2)) + units};
}

DSStoreWriter::Record DSStoreWriter::longValue(const std::string& filename, const std::string& structId,
                                               std::uint32_t value) {
    return {filename, structId, "long", DSStoreBuilder::u32(value)};
}

DSStoreWriter::Record DSStoreWriter::boolValue(const std::string& filename, const std::string& structId, bool value) {
    return {filename, structId, "bool", std::string(1, value ? '\x01' : '\x00')};
}

DSStoreWriter::Record DSStoreWriter::blob(const std::string& filename, const std::string& structId,
                                          const std::string& bytes) {
    return {filename, structId, "blob", DSStoreBuilder::u32(static_cast<std::uint32_t>(bytes.size())) + bytes};
}

std::vector<DSStoreWriter::Record> DSStoreWriter::putBack(const std::string& trashName,
                                                          const std::string& relativeParent,
                                                          const std::string& originalName) {
    return {ustr(trashName, "ptbL", relativeParent), ustr(trashName, "ptbN", originalName)};
}

std::string DSStoreWriter::encode(const Record& record) {
    const std::string name = utf16BE(record.filename);
    // The struct id and type are written without a length, so each must be exactly four characters
    // for a reader to find the value.
    return DSStoreBuilder::u32(static_cast<std::uint32_t>(name.size() / 2)) + name + record.structId + record.type +
           record.value;
}

std::string DSStoreWriter::utf16BE(const std::string& text) {
    std::string units;
    for (const std::uint32_t point : codePoints(text)) {
        if (point < 0x10000) {
            appendUnit(units, point);
        } else {
            // Points above 0xFFFF become a surrogate pair: 0x1F600 leaves 0xF600, which gives D83D
            // and DE00.
            appendUnit(units, 0xD800 + ((point - 0x10000) >> 10));
            appendUnit(units, 0xDC00 + ((point - 0x10000) & 0x3FF));
        }
    }
    return units;
}

std::string DSStoreWriter::write(const std::vector<Record>& records, std::size_t recordsPerNode) {
    // Zero would leave no room for any record. The records are not sorted here, so the caller's
    // order becomes the tree's order.
    if (recordsPerNode == 0) throw std::invalid_argument("a node holds at least one record");
    DSStoreBuilder builder;
    const std::size_t perNode = recordsPerNode;
    std::uint32_t nodeCount = 0;
    std::uint32_t levels = 1;

    // Bottom level: leaves separated by single records that move up into the parents.
    std::vector<std::uint32_t> children;
    std::vector<std::size_t> separators;  // separators[i] lies between children[i] and children[i + 1]
    const std::size_t total = records.size();
    // Every leaf but the last is followed by one separator, so the count is (total + 1) / (perNode
    // + 1), rounded up. Ten records at 4 per node give 3 leaves, 2 separators and 8 leaf records,
    // split 3, 3 and 2. An empty list still gets one empty leaf.
    const std::size_t leafCount = total <= perNode ? 1 : (total + 1 + perNode) / (perNode + 1);
    const std::size_t leafRecords = total - (leafCount - 1);
    std::size_t next = 0;
    for (std::size_t leaf = 0; leaf < leafCount; ++leaf) {
        const std::size_t take = leafRecords / leafCount + (leaf < leafRecords % leafCount ? 1 : 0);
        std::string entries;
        for (std::size_t k = 0; k < take; ++k) entries += encode(records[next++]);
        children.push_back(builder.addBlock(DSStoreBuilder::node(0, static_cast<std::uint32_t>(take), entries)));
        ++nodeCount;
        if (leaf + 1 < leafCount) separators.push_back(next++);
    }

    // Inner levels: groups of up to perNode + 1 children; the record between two groups moves up again.
    const auto innerNode = [&](std::size_t first, std::size_t last) {
        std::string entries;
        // Each entry is a left child followed by the record that sorts after it; the last child
        // has no such record and goes into the node's head.
        for (std::size_t i = first; i < last; ++i) entries += DSStoreBuilder::u32(children[i]) + encode(records[separators[i]]);
        ++nodeCount;
        return builder.addBlock(
            DSStoreBuilder::node(children[last], static_cast<std::uint32_t>(last - first), entries));
    };
    // Each pass replaces the children with fewer parents until one root is left. Separators stay
    // one fewer than children: three leaves at 4 per node form a single group, which uses both
    // separators and promotes none.
    while (children.size() > 1) {
        const std::size_t count = children.size();
        const std::size_t groups = (count + perNode) / (perNode + 1);
        std::vector<std::uint32_t> parents;
        std::vector<std::size_t> promoted;
        std::size_t first = 0;
        for (std::size_t group = 0; group < groups; ++group) {
            const std::size_t size = count / groups + (group < count % groups ? 1 : 0);
            const std::size_t last = first + size - 1;
            parents.push_back(innerNode(first, last));
            if (last + 1 < count) promoted.push_back(separators[last]);
            first = last + 1;
        }
        children = std::move(parents);
        separators = std::move(promoted);
        ++levels;
    }

    const std::uint32_t header = builder.addBlock(
        DSStoreBuilder::treeHeader(children.front(), levels, static_cast<std::uint32_t>(total), nodeCount));
    builder.addTableOfContentsEntry("DSDB", header);
    return builder.build();
}

}  // namespace corvanta
