#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvanta {

// Lays out a "Bud1" container: numbered blocks, each placed at an address aligned to its power-of-two
// size class, and a table of contents; block 0 is the allocator's root block, written last in the file.
// Tests use it directly to build malformed trees; DSStoreWriter builds well-formed ones on it.
class DSStoreBuilder {
public:
    DSStoreBuilder();

    // Adds a block with the given content; returns its block number.
    std::uint32_t addBlock(std::string content);
    void replaceBlock(std::uint32_t block, std::string content);
    void addTableOfContentsEntry(std::string name, std::uint32_t block);
    std::string build() const;

    static std::string u32(std::uint32_t value);
    // A node block: rightmost child (0 for a leaf), entry count, then the encoded entries.
    static std::string node(std::uint32_t rightmostChild, std::uint32_t count, const std::string& entries);
    // The B-tree header block naming the root node.
    static std::string treeHeader(std::uint32_t rootNode, std::uint32_t levels, std::uint32_t records,
                                  std::uint32_t nodes);

private:
    std::vector<std::string> blocks_;  // index 0: placeholder for the root block
    std::vector<std::pair<std::string, std::uint32_t>> tableOfContents_;
};

// Writes well-formed .DS_Store files for fixtures, benchmarks and the demo home.
struct DSStoreWriter {
    struct Record {
        std::string filename;
        std::string structId;  // four characters
        std::string type;      // four characters
        std::string value;     // the encoded value bytes
    };

    static Record ustr(const std::string& filename, const std::string& structId, const std::string& text);
    static Record longValue(const std::string& filename, const std::string& structId, std::uint32_t value);
    static Record boolValue(const std::string& filename, const std::string& structId, bool value);
    static Record blob(const std::string& filename, const std::string& structId, const std::string& bytes);
    // The Finder's put-back pair of a Trash item: its folder relative to the volume, and its former name.
    static std::vector<Record> putBack(const std::string& trashName, const std::string& relativeParent,
                                       const std::string& originalName);

    static std::string encode(const Record& record);
    // UTF-8 text as UTF-16 big-endian code units, preceded by nothing.
    static std::string utf16BE(const std::string& text);
    // A file whose B-tree yields `records` in this order, with at most `recordsPerNode` per node;
    // more records than fit in one node give a tree of several levels.
    static std::string write(const std::vector<Record>& records, std::size_t recordsPerNode = 64);
};

}  // namespace corvanta
