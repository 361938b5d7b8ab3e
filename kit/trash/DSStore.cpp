#include "kit/trash/DSStore.h"

#include <unordered_set>

#include "kit/trash/DSByteReader.h"

namespace corvanta {
namespace {

// Header: 00 00 00 01 "Bud1"; addresses count from byte 4, where the allocator's own numbering starts.
constexpr std::string_view magic{"\x00\x00\x00\x01" "Bud1", 8};
constexpr std::int64_t addressBase = 4;
constexpr std::uint64_t addressTableGranule = 256;
// Length, code, type and at least one value byte: no genuine record is shorter, so a walk that
// yields more records than the file could hold is reading overlapping blocks again and again.
constexpr std::size_t smallestRecordBytes = 13;
// Four bytes each: a table of at most 16 MiB.
constexpr std::uint32_t maximumBlocks = 4 * 1024 * 1024;

struct Allocator {
    std::vector<std::uint32_t> addresses;
    std::uint32_t directoryBlock = 0;  // the "DSDB" entry of the table of contents
};

Result<std::int64_t, DSStoreError> blockStart(std::uint32_t block, const std::vector<std::uint32_t>& addresses,
                                              std::uint64_t fileSize) {
    if (block >= addresses.size()) return fail(DSStoreError::badBlockID(block));
    // The low five bits give the block's size class.
    const std::int64_t start = std::int64_t{addresses[block] & ~std::uint32_t{0x1F}} + addressBase;
    if (start > static_cast<std::int64_t>(fileSize)) return fail(DSStoreError::truncated());
    return start;
}

Result<std::vector<std::uint32_t>, DSStoreError> readAddressTable(DSByteReader& reader) {
    const auto count = reader.u32();
    if (!count) return fail(count.error());
    if (auto unused = reader.u32(); !unused) return fail(unused.error());
    // Padding entries up to a multiple of 256 must lie in the file too.
    const std::uint64_t entries =
        (std::uint64_t{count.value()} + addressTableGranule - 1) / addressTableGranule * addressTableGranule;
    if (auto probe = reader; !probe.skip(entries * 4)) return fail(DSStoreError::truncated());
    // Only a file far larger than any real one has this many blocks; the table stays bounded.
    if (count.value() > maximumBlocks) return fail(DSStoreError::tooManyNodes());
    std::vector<std::uint32_t> addresses;
    addresses.reserve(count.value());
    for (std::uint32_t i = 0; i < count.value(); ++i) addresses.push_back(reader.u32().value());
    if (auto padding = reader.skip((entries - count.value()) * 4); !padding) return fail(padding.error());
    return addresses;
}

Result<std::uint32_t, DSStoreError> readDirectoryBlock(DSByteReader& reader) {
    const auto count = reader.u32();
    if (!count) return fail(count.error());
    if (count.value() == 0) return fail(DSStoreError::missingDSDB());
    std::optional<std::uint32_t> directory;
    for (std::uint32_t i = 0; i < count.value(); ++i) {
        const auto length = reader.u8();
        if (!length) return fail(length.error());
        const auto name = reader.latin1(length.value());
        if (!name) return fail(name.error());
        const auto block = reader.u32();
        if (!block) return fail(block.error());
        if (name.value() == "DSDB") directory = block.value();
    }
    if (!directory) return fail(DSStoreError::missingDSDB());
    return *directory;
}

Result<Allocator, DSStoreError> readAllocator(const DSBytes& bytes) {
    DSByteReader header(bytes, magic.size());
    const auto rootAddress = header.u32();
    if (!rootAddress) return fail(rootAddress.error());
    for (int unused = 0; unused < 2; ++unused)
        if (auto value = header.u32(); !value) return fail(value.error());

    DSByteReader root(bytes, std::int64_t{rootAddress.value()} + addressBase);
    auto addresses = readAddressTable(root);
    if (!addresses) return fail(addresses.error());
    const auto directory = readDirectoryBlock(root);
    if (!directory) return fail(directory.error());
    return Allocator{std::move(addresses).value(), directory.value()};
}

Result<Done, DSStoreError> skipValue(DSByteReader& reader, const FourCharCode& type) {
    if (type == "bool") return reader.skip(1);
    if (type == "long" || type == "shor" || type == "type") return reader.skip(4);
    if (type == "comp" || type == "dutc") return reader.skip(8);
    if (type == "blob") {
        const auto length = reader.u32();
        if (!length) return fail(length.error());
        return reader.skip(length.value());
    }
    return fail(DSStoreError::unknownRecordType(type.text()));
}

// Codes are ASCII in any genuine file, so their text is made only for another one.
bool isWantedCode(const FourCharCode& code, const DSStore::RecordCodes& wanted) {
    if (!wanted) return true;
    return code.isASCII() ? wanted(code.view()) : wanted(code.text());
}

// Reads the next record into `record`, whose texts' room is reused from one record to the next;
// false when `wanted` passes it over.
Result<bool, DSStoreError> readRecord(DSByteReader& reader, const DSStore::RecordCodes& wanted, DSRecord& record) {
    const auto nameLength = reader.u32();
    if (!nameLength) return fail(nameLength.error());
    // The name is decoded once the record is known to be wanted.
    DSByteReader name = reader;
    if (auto skipped = reader.skip(std::uint64_t{nameLength.value()} * 2); !skipped) return fail(skipped.error());
    const auto codes = reader.codePair();
    if (!codes) return fail(codes.error());
    const auto& [structId, type] = codes.value();

    const bool isWanted = isWantedCode(structId, wanted);
    if (type == "ustr") {
        const auto length = reader.u32();
        if (!length) return fail(length.error());
        if (!isWanted) {
            if (auto skipped = reader.skip(std::uint64_t{length.value()} * 2); !skipped) return fail(skipped.error());
        } else {
            if (!record.stringValue) record.stringValue.emplace();
            if (auto text = reader.utf16BE(length.value(), *record.stringValue); !text) return fail(text.error());
        }
    } else if (auto skipped = skipValue(reader, type); !skipped) {
        return fail(skipped.error());
    } else {
        record.stringValue.reset();
    }
    if (!isWanted) return false;
    if (auto filename = name.utf16BE(nameLength.value(), record.filename); !filename) return fail(filename.error());
    record.structId = structId.text();
    return true;
}

// Depth-first walk with an explicit stack, so hostile depth never grows the thread's stack.
class TreeWalk {
public:
    TreeWalk(const DSBytes& bytes, const std::vector<std::uint32_t>& addresses, const DSStore::RecordSink& onRecord,
             const DSStore::RecordCodes& wanted)
        : bytes_(bytes),
          addresses_(addresses),
          onRecord_(onRecord),
          wanted_(wanted),
          recordBudget_(bytes.size() / smallestRecordBytes) {}

    Result<Done, DSStoreError> run(std::uint32_t rootNode) {
        if (auto entered = enter(rootNode, 0); !entered) return fail(entered.error());
        while (!frames_.empty()) {
            if (auto stepped = step(); !stepped) return fail(stepped.error());
        }
        return Done{};
    }

private:
    // An inner node part-way through its (child, record) pairs.
    struct Frame {
        std::int64_t offset = 0;
        std::uint32_t pairsLeft = 0;
        std::uint32_t rightmostChild = 0;
        std::size_t depth = 0;
        bool recordPending = false;  // the child before this record has been walked
    };

    Result<Done, DSStoreError> enter(std::uint32_t block, std::size_t depth) {
        if (depth > DSStore::maximumDepth || !visited_.insert(block).second) return fail(DSStoreError::tooManyNodes());
        const auto start = blockStart(block, addresses_, bytes_.size());
        if (!start) return fail(start.error());
        DSByteReader reader(bytes_, start.value());
        const auto rightmost = reader.u32();
        if (!rightmost) return fail(rightmost.error());
        const auto count = reader.u32();
        if (!count) return fail(count.error());
        if (rightmost.value() != 0) {
            frames_.push_back({reader.offset(), count.value(), rightmost.value(), depth, false});
            return Done{};
        }
        for (std::uint32_t i = 0; i < count.value(); ++i)
            if (auto appended = appendRecord(reader); !appended) return fail(appended.error());
        return Done{};
    }

    Result<Done, DSStoreError> step() {
        Frame& frame = frames_.back();
        DSByteReader reader(bytes_, frame.offset);
        if (frame.recordPending) {
            frame.recordPending = false;
            auto appended = appendRecord(reader);
            frame.offset = reader.offset();
            return appended;
        }
        if (frame.pairsLeft > 0) {
            const auto child = reader.u32();
            if (!child) return fail(child.error());
            --frame.pairsLeft;
            frame.offset = reader.offset();
            frame.recordPending = true;
            return enter(child.value(), frame.depth + 1);
        }
        const std::uint32_t rightmost = frame.rightmostChild;
        const std::size_t depth = frame.depth + 1;
        frames_.pop_back();
        return enter(rightmost, depth);
    }

    Result<Done, DSStoreError> appendRecord(DSByteReader& reader) {
        if (recordCount_ >= recordBudget_) return fail(DSStoreError::tooManyNodes());
        const auto isWanted = readRecord(reader, wanted_, record_);
        if (!isWanted) return fail(isWanted.error());
        ++recordCount_;
        if (isWanted.value()) onRecord_(std::move(record_));
        return Done{};
    }

    const DSBytes& bytes_;
    const std::vector<std::uint32_t>& addresses_;
    const DSStore::RecordSink& onRecord_;
    const DSStore::RecordCodes& wanted_;
    std::uint64_t recordBudget_;
    std::uint64_t recordCount_ = 0;
    std::unordered_set<std::uint32_t> visited_;
    std::vector<Frame> frames_;
    DSRecord record_;  // the record being read; what the sink leaves of it is reused
};

}  // namespace

Result<std::vector<DSRecord>, DSStoreError> DSStore::parse(std::string_view bytes) {
    std::vector<DSRecord> records;
    const auto walked = walk(DSBytes(bytes), [&](DSRecord&& record) { records.push_back(std::move(record)); });
    if (!walked) return fail(walked.error());
    return records;
}

Result<Done, DSStoreError> DSStore::walk(const DSBytes& bytes, const RecordSink& onRecord, const RecordCodes& wanted) {
    if (bytes.view(0, magic.size()) != std::optional<std::string_view>(magic)) return fail(DSStoreError::badMagic());
    const auto allocator = readAllocator(bytes);
    if (!allocator) return fail(allocator.error());

    const auto& addresses = allocator.value().addresses;
    const auto headerStart = blockStart(allocator.value().directoryBlock, addresses, bytes.size());
    if (!headerStart) return fail(headerStart.error());
    DSByteReader header(bytes, headerStart.value());
    const auto rootNode = header.u32();
    if (!rootNode) return fail(rootNode.error());
    // Levels, record count, node count and page size are not needed.
    if (auto unused = header.skip(16); !unused) return fail(unused.error());

    return TreeWalk(bytes, addresses, onRecord, wanted).run(rootNode.value());
}

}  // namespace corvanta
