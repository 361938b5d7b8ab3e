/*
 * Checks the .DS_Store reader against files built in memory by the testing writer and builder.
 * Intact trees must give back their records in walk order, through parse as well as through the
 * windowed walk, and damaged ones must end in the expected error. The helpers build small files
 * from raw nodes, then patch single words in them to reach faults that the writer does not
 * produce. The last tests cut and mutate whole files to cover damage nobody listed by hand.
 */
#include "kit/trash/DSStore.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <fstream>
#include <random>

#include "platform/foundation/UniqueFd.h"
#include "testing/DSStoreWriter.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

using Writer = DSStoreWriter;
using Builder = DSStoreBuilder;

}  // namespace

// GoogleTest finds this by argument-dependent lookup, which ignores the unnamed namespace, so it
// has to stand between the two unnamed blocks. Without it a failed comparison would not show the
// error's fields.
void PrintTo(const DSStoreError& error, std::ostream* out) {
    *out << "kind " << static_cast<int>(error.kind) << " block " << error.blockID << " type '" << error.recordType << "'";
}

namespace {

// Records of every value type, and what the reader keeps of each.
struct Sample {
    std::vector<Writer::Record> written;
    std::vector<DSRecord> read;
};

// Cycles through five kinds of value by i % 5 and fills both lists in step, so read[i] is what
// written[i] must become. Only string values survive reading; the others keep their name and code
// with no text. Every seventh name ends in an accent and an emoji, and the emoji needs a surrogate
// pair in UTF-16.
Sample mixedRecords(std::size_t count) {
    Sample sample;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = "Item " + std::to_string(i) + (i % 7 == 0 ? " é😀" : "");
        switch (i % 5) {
            case 0:
                sample.written.push_back(Writer::ustr(name, "ptbL", "Users/u/Folder " + std::to_string(i) + "/"));
                sample.read.push_back({name, "ptbL", "Users/u/Folder " + std::to_string(i) + "/"});
                break;
            case 1:
                // Same code as the string case but with a number as value: the record is still
                // reported, without text.
                sample.written.push_back(Writer::longValue(name, "ptbL", 7));
                sample.read.push_back({name, "ptbL", std::nullopt});
                break;
            case 2:
                sample.written.push_back(Writer::boolValue(name, "ICVO", true));
                sample.read.push_back({name, "ICVO", std::nullopt});
                break;
            case 3:
                sample.written.push_back(Writer::blob(name, "Iloc", std::string(16, '\x7f')));
                sample.read.push_back({name, "Iloc", std::nullopt});
                break;
            default:
                // Two eight-byte types share this branch: item 4 is written as comp, item 9 as
                // dutc.
                sample.written.push_back({name, "moDD", i % 2 ? "dutc" : "comp", std::string(8, '\x01')});
                sample.read.push_back({name, "moDD", std::nullopt});
                break;
        }
    }
    return sample;
}

// A file whose DSDB root is `rootNode` among the given node blocks (block numbers from 1 in order).
std::string fileWithNodes(const std::vector<std::string>& nodes, std::uint32_t rootNode = 1) {
    Builder builder;
    for (const auto& node : nodes) builder.addBlock(node);
    // The numbers after the root are the same whatever the nodes hold. Deep chains built here
    // still parse, so the reader does not hold a file to them.
    builder.addTableOfContentsEntry("DSDB", builder.addBlock(Builder::treeHeader(rootNode, 1, 0, 1)));
    return builder.build();
}

// The leading 0 means there is no rightmost child, which makes the node a leaf whose entries carry
// no child numbers.
std::string leaf(const std::vector<Writer::Record>& records) {
    std::string entries;
    for (const auto& record : records) entries += Writer::encode(record);
    return Builder::node(0, static_cast<std::uint32_t>(records.size()), entries);
}

// innerNodes nodes each holding only a rightmost child, ending in a leaf with one record.
std::string chainFile(std::size_t innerNodes) {
    std::vector<std::string> nodes;
    // The node at index i becomes block i + 1 and points to block i + 2. With two inner nodes,
    // block 1 leads to 2 and 2 to the leaf in block 3.
    for (std::size_t i = 0; i < innerNodes; ++i) nodes.push_back(Builder::node(static_cast<std::uint32_t>(i + 2), 0, ""));
    nodes.push_back(leaf({Writer::ustr("deep", "ptbN", "x")}));
    return fileWithNodes(nodes);
}

// Works on its own copy, so one valid file can serve many cases. The position must leave four
// bytes, otherwise replace would lengthen the file instead of patching it.
std::string withU32(std::string file, std::size_t at, std::uint32_t value) {
    file.replace(at, 4, Builder::u32(value));
    return file;
}

TEST(DSStoreParse, ReadsTreesOfOneAndSeveralLevelsInWalkOrder) {
    // The pairs run from no records at all, through 5 that fit in one leaf of 64, to 300 at one
    // per node, which needs a tree of several levels.
    for (const std::size_t count : {0, 1, 5, 64, 300}) {
        for (const std::size_t perNode : {1, 3, 64}) {
            const Sample sample = mixedRecords(count);
            const auto parsed = DSStore::parse(Writer::write(sample.written, perNode));
            ASSERT_TRUE(parsed) << count << " records, " << perNode << " per node";
            EXPECT_EQ(parsed.value(), sample.read) << count << " records, " << perNode << " per node";
        }
    }
}

// Reads the file through a window much smaller than it, as the Trash scan does.
Result<std::vector<DSRecord>, DSStoreError> walkFile(const std::string& path, std::uint64_t claimedSize) {
    // The descriptor has to stay open for the whole walk, since bytes are fetched as the walk
    // reaches them. The claimed size is passed separately so that a test can make it differ from
    // the real one.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::vector<DSRecord> records;
    const auto walked =
        DSStore::walk(DSBytes(fd.get(), claimedSize), [&](DSRecord&& record) { records.push_back(std::move(record)); });
    // Records delivered before the fault are dropped here; the caller sees either the full list or
    // the error.
    if (!walked) return fail(walked.error());
    return records;
}

TEST(DSStoreWalk, AFileReadAWindowAtATimeGivesWhatItsBytesGive) {
    const TemporaryFolder folder;
    const std::string path = folder.path() + "/.DS_Store";
    const Sample sample = mixedRecords(3000);
    const std::string bytes = Writer::write(sample.written, 20);
    // Keeps the test meaningful if the window grows: a file that fits in one window would never
    // make the reader move it.
    ASSERT_GT(bytes.size(), 4 * DSBytes::windowBytes);
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the walk opens it.
    std::ofstream(path, std::ios::binary) << bytes;

    const auto walked = walkFile(path, bytes.size());
    ASSERT_TRUE(walked);
    EXPECT_EQ(walked.value(), sample.read);
    // A file shortened after its size was taken fails as a truncated one does.
    const auto shortened = walkFile(path, bytes.size() + 4096);
    ASSERT_FALSE(shortened);
    EXPECT_EQ(shortened.error(), DSStoreError::truncated());
}

TEST(DSStoreWalk, PassingOverUnwantedCodesKeepsTheWantedRecordsAndEveryFault) {
    const Sample sample = mixedRecords(60);
    const std::string file = Writer::write(sample.written, 3);
    const auto wanted = [](std::string_view structId) { return structId == "ptbL"; };
    // The upper bound is inclusive, so the intact file is compared as well as each shorter prefix.
    for (std::size_t length = 0; length <= file.size(); ++length) {
        const std::string_view bytes = std::string_view(file).substr(0, length);
        std::vector<DSRecord> kept;
        const auto walked =
            DSStore::walk(DSBytes(bytes), [&](DSRecord&& record) { kept.push_back(std::move(record)); }, wanted);
        const auto parsed = DSStore::parse(bytes);
        // A skipped record must still be decoded far enough to notice damage in it; otherwise the
        // filtered walk would accept a prefix that parse rejects.
        ASSERT_EQ(walked.ok(), parsed.ok()) << length;
        if (!parsed) {
            EXPECT_EQ(walked.error(), parsed.error()) << length;
            continue;
        }
        // The filter is applied afterwards to the full parse, which gives the expected list
        // without relying on the walk's own filtering.
        std::vector<DSRecord> expected;
        for (const auto& record : parsed.value())
            if (wanted(record.structId)) expected.push_back(record);
        EXPECT_EQ(kept, expected) << length;
    }
}

TEST(DSStoreParse, InnerNodesGiveEachChildsRecordsBeforeTheirOwn) {
    // root: (leaf A, "b") then rightmost leaf C
    const auto record = [](const std::string& name) { return Writer::ustr(name, "ptbN", name); };
    Builder builder;
    const auto left = builder.addBlock(leaf({record("a1"), record("a2")}));
    const auto right = builder.addBlock(leaf({record("c")}));
    // In an inner node a child number stands before each record, and the rightmost child is held
    // apart in the node's head. Hence the order a1, a2, b, c.
    const auto root = builder.addBlock(Builder::node(right, 1, Builder::u32(left) + Writer::encode(record("b"))));
    // Neither 99 nor 77 is a block of this file. The parse still succeeds, so entries that are not
    // used must not be looked up.
    builder.addTableOfContentsEntry("other", 99);
    builder.addTableOfContentsEntry("DSDB", 77);
    builder.addTableOfContentsEntry("DSDB", builder.addBlock(Builder::treeHeader(root, 2, 4, 3)));  // the last one counts

    const auto parsed = DSStore::parse(builder.build());
    ASSERT_TRUE(parsed);
    std::vector<std::string> names;
    for (const auto& r : parsed.value()) names.push_back(r.filename);
    EXPECT_EQ(names, (std::vector<std::string>{"a1", "a2", "b", "c"}));
}

TEST(DSStoreParse, ReplacesUnpairedSurrogatesInNames) {
    // Four big-endian UTF-16 units: a, a high surrogate followed by no low one, b, and a low
    // surrogate with no high one before it. The explicit length 8 is needed because the literal
    // contains zero bytes, and the pieces are split so that a hex escape does not swallow the
    // letter after it.
    const std::string units = std::string("\x00" "a" "\xD8\x00" "\x00" "b" "\xDC\x00", 8);
    // The name length counts units, not bytes: 4 for these 8 bytes.
    const std::string entry = Builder::u32(4) + units + "ptbN" + "long" + Builder::u32(1);
    const auto parsed = DSStore::parse(fileWithNodes({Builder::node(0, 1, entry)}));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed.value().at(0).filename, "a\uFFFDb\uFFFD");
}

struct Rejected {
    std::string label;
    std::string bytes;
    DSStoreError error;
};

// Big-endian, so 00 00 01 02 gives 258. The cast to an unsigned byte stops values from 0x80 up
// from being sign-extended over the higher bits.
std::uint32_t readU32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<std::uint8_t>(bytes.at(at + i));
    return value;
}

// Where the allocator's address table starts in a built file.
std::size_t addressTableStart(const std::string& file) { return readU32(file, 8) + 4 + 8; }

std::vector<Rejected> rejectedInputs() {
    // Three records at 64 per node make a single leaf, so the table has entries for block 0, the
    // leaf and the tree header.
    const std::string valid = Writer::write(mixedRecords(3).written, 64);
    const std::size_t table = addressTableStart(valid);

    std::vector<Rejected> cases;
    cases.push_back({"empty", "", DSStoreError::badMagic()});
    cases.push_back({"seven bytes", valid.substr(0, 7), DSStoreError::badMagic()});
    cases.push_back({"version 2", withU32(valid, 0, 2), DSStoreError::badMagic()});
    cases.push_back({"not Bud1", std::string(valid).replace(4, 4, "Bud2"), DSStoreError::badMagic()});
    cases.push_back({"header cut short", valid.substr(0, 19), DSStoreError::truncated()});
    cases.push_back({"root address past the end", withU32(valid, 8, static_cast<std::uint32_t>(valid.size())),
                     DSStoreError::truncated()});
    // Adding 4 in 32 bits would wrap this to 3 and land inside the file, so the reader has to
    // calculate in a wider type.
    cases.push_back({"root address near 2^32", withU32(valid, 8, 0xFFFFFFFF), DSStoreError::truncated()});
    // The three real entries fit; their padding to 256 entries does not.
    cases.push_back({"address padding past the end", valid.substr(0, table + 4 * 3 + 4), DSStoreError::truncated()});
    // Four bytes for each of 0x40000000 blocks is exactly 2^32, which would wrap to 0 in 32 bits.
    cases.push_back({"block count beyond the file", withU32(valid, table - 8, 0x40000000), DSStoreError::truncated()});
    // Entry 1 belongs to the leaf, so the allocator is read without trouble and the fault appears
    // on reaching the node.
    cases.push_back({"block address past the end", withU32(valid, table + 4, 0xFFFFFF00), DSStoreError::truncated()});

    Builder noDirectory;
    noDirectory.addTableOfContentsEntry("DSDX", noDirectory.addBlock(Builder::treeHeader(1, 1, 0, 1)));
    cases.push_back({"no DSDB entry", noDirectory.build(), DSStoreError::missingDSDB()});
    Builder emptyContents;
    emptyContents.addBlock(leaf({}));
    cases.push_back({"empty table of contents", emptyContents.build(), DSStoreError::missingDSDB()});

    Builder badDirectory;
    badDirectory.addTableOfContentsEntry("DSDB", 9);
    cases.push_back({"DSDB block outside the table", badDirectory.build(), DSStoreError::badBlockID(9)});
    cases.push_back({"root node outside the table", fileWithNodes({leaf({})}, 40), DSStoreError::badBlockID(40)});
    cases.push_back({"child outside the table", fileWithNodes({Builder::node(5000, 0, "")}),
                     DSStoreError::badBlockID(5000)});

    cases.push_back({"node is its own rightmost child", fileWithNodes({Builder::node(1, 0, "")}),
                     DSStoreError::tooManyNodes()});
    // Here the loop runs through the child number in front of a record instead of the rightmost
    // child, which is a separate path in the walk.
    const std::string pair = Builder::u32(1) + Writer::encode(Writer::longValue("x", "ptbL", 1));
    cases.push_back({"node is its own child", fileWithNodes({Builder::node(2, 1, pair), leaf({})}),
                     DSStoreError::tooManyNodes()});
    cases.push_back({"1,026 nested inner nodes", chainFile(1026), DSStoreError::tooManyNodes()});
    cases.push_back({"unknown value type", fileWithNodes({leaf({{"x", "ptbL", "abcd", ""}})}),
                     DSStoreError::unknownRecordType("abcd")});
    // Each byte of the type becomes the code point of the same value, 0xE9 to U+00E9, so the error
    // text is valid UTF-8 even for binary junk.
    cases.push_back({"value type with high bytes", fileWithNodes({leaf({{"x", "ptbL", "\xE9tr\xFF", ""}})}),
                     DSStoreError::unknownRecordType("\u00E9tr\u00FF")});
    // Twice this many bytes is 0xFFFFFFFE, so the unit count has to be checked against the file
    // before anything is reserved or read.
    cases.push_back({"name longer than the file", fileWithNodes({Builder::node(0, 1, Builder::u32(0x7FFFFFFF) + "ab")}),
                     DSStoreError::truncated()});
    cases.push_back({"string longer than the file",
                     fileWithNodes({leaf({{"x", "ptbL", "ustr", Builder::u32(0xFFFFFFFF)}})}), DSStoreError::truncated()});
    cases.push_back({"blob longer than the file",
                     fileWithNodes({leaf({{"x", "Iloc", "blob", Builder::u32(0xFFFFFFFF)}})}), DSStoreError::truncated()});
    // After the one real record the padding reads as an empty name and a zero code, so the zero
    // type is reported before the end of the file is reached.
    cases.push_back({"more records than the node holds",
                     fileWithNodes({Builder::node(0, 0xFFFFFFFF, Writer::encode(Writer::boolValue("x", "ICVO", true)))}),
                     DSStoreError::unknownRecordType(std::string(4, '\0'))});  // the block's zero padding
    return cases;
}

TEST(DSStoreParse, RejectsMalformedFilesWithTheirFault) {
    for (const auto& input : rejectedInputs()) {
        const auto parsed = DSStore::parse(input.bytes);
        ASSERT_FALSE(parsed) << input.label;
        EXPECT_EQ(parsed.error(), input.error) << input.label;
    }
}

TEST(DSStoreParse, FollowsNestingUpToTheDepthLimit) {
    // The limit counts inner nodes above the leaf: this many are still followed, whereas the chain
    // of 1,026 in the rejected inputs is not.
    const auto parsed = DSStore::parse(chainFile(DSStore::maximumDepth));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed.value(), (std::vector<DSRecord>{{"deep", "ptbN", "x"}}));
}

// Many block numbers naming one leaf would repeat its records without end; the walk stops instead.
TEST(DSStoreParse, RejectsBlocksThatOverlapToMultiplyRecords) {
    std::vector<Writer::Record> records;
    for (int i = 0; i < 500; ++i) records.push_back(Writer::longValue("f" + std::to_string(i), "ptbL", 0));
    Builder builder;
    const auto shared = builder.addBlock(leaf(records));
    std::string pairs;
    // With the rightmost child the shared leaf is named 256 times, which would give 128,000 copies
    // of its records from a small file.
    constexpr std::uint32_t aliases = 255;
    for (std::uint32_t i = 0; i < aliases; ++i) {
        // The empty leaves are placeholders that obtain consecutive block numbers and table
        // entries, to be redirected once the file is built.
        pairs += Builder::u32(builder.addBlock(leaf({}))) + Writer::encode(Writer::longValue("s", "ptbL", 0));
    }
    const auto root = builder.addBlock(Builder::node(shared, aliases, pairs));
    builder.addTableOfContentsEntry("DSDB", builder.addBlock(Builder::treeHeader(root, 2, 0, 0)));
    std::string file = builder.build();
    const std::size_t table = addressTableStart(file);
    // Copies the address entry of the shared leaf over each placeholder's. The block numbers stay
    // distinct, so remembering visited numbers would not catch the repetition.
    for (std::uint32_t block = shared + 1; block <= shared + aliases; ++block)
        file = withU32(file, table + 4 * block, readU32(file, table + 4 * shared));

    const auto parsed = DSStore::parse(file);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), DSStoreError::tooManyNodes());
}

TEST(DSStoreParse, EveryTruncationFailsCleanlyOrReadsTheSameRecords) {
    const Sample sample = mixedRecords(40);
    const std::string file = Writer::write(sample.written, 3);
    for (std::size_t length = 0; length < file.size(); ++length) {
        const auto parsed = DSStore::parse(std::string_view(file).substr(0, length));
        if (length < 8) {
            ASSERT_FALSE(parsed);
            // Below eight bytes the signature itself is incomplete. From there on the kind of
            // error depends on where the cut falls and is left open.
            EXPECT_EQ(parsed.error(), DSStoreError::badMagic()) << length;
        } else if (parsed) {
            // Only the unread tail (free lists, block padding) may be cut off.
            EXPECT_EQ(parsed.value(), sample.read) << length;
        }
    }
}

// Random damage to valid files must end in a value, never a crash (this suite runs under the sanitizers).
TEST(DSStoreParse, SurvivesRandomMutations) {
    const std::vector<std::string> seeds = {Writer::write(mixedRecords(6).written, 64), Writer::write(mixedRecords(60).written, 2),
                                            chainFile(20)};
    const std::vector<std::uint32_t> interesting = {0, 1, 2, 3, 0x20, 0xFF, 0x100, 0x7FFFFFFF, 0xFFFFFFFF};
    // The seed is fixed and the generator's sequence is set by the standard, so a failing round
    // comes back on the next run.
    std::mt19937 random(20261216);
    std::size_t accepted = 0;
    for (int round = 0; round < 10000; ++round) {
        std::string bytes = seeds[round % seeds.size()];
        const int edits = 1 + static_cast<int>(random() % 6);
        for (int edit = 0; edit < edits; ++edit) {
            // The file never becomes empty, since the cut below keeps at least one byte; the
            // remainder is therefore always defined.
            const std::size_t at = random() % bytes.size();
            switch (random() % 4) {
                case 0: bytes[at] = static_cast<char>(random()); break;
                case 1: bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8))); break;
                case 2:
                    // Rounding down to a multiple of four favours whole length, count and address
                    // words. The check keeps the patch inside the file.
                    if (at + 4 <= bytes.size())
                        bytes = withU32(bytes, at & ~std::size_t{3}, interesting[random() % interesting.size()]);
                    break;
                default: bytes.resize(std::max<std::size_t>(at, 1)); break;
            }
        }
        const auto parsed = DSStore::parse(bytes);
        if (parsed) {
            ++accepted;
            // The smallest record takes 13 bytes: 4 of name length with an empty name, 4 of code,
            // 4 of type and 1 of boolean value. More records than this would mean bytes were
            // counted repeatedly.
            EXPECT_LE(parsed.value().size(), bytes.size() / 13);
        }
    }
    // Shows that some damaged files still parsed, without which the size check above would never
    // have run.
    EXPECT_GT(accepted, 0u);
}

}  // namespace
}  // namespace corvanta
