/*
 * Finds the signature bytes inside a thin or universal Mach-O file without loading the rest of it.
 * A caller opens the file, asks for its slices and passes one back to codeSignature, which reads
 * that slice's header, then its load commands, then the range they name. All file access goes
 * through read, which checks against the size taken when the file was opened. The magic number
 * decides the byte order, and every later field of that header is read in that order.
 */
#include "platform/security/MachOFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/security/ByteView.h"

namespace corvanta {
namespace {

// Layout of the Mach-O and universal headers as the public file-format documentation gives it.
constexpr std::uint32_t kFatMagic = 0xCAFEBABE;
constexpr std::uint32_t kFatMagic64 = 0xCAFEBABF;
constexpr std::uint32_t kMachMagic32 = 0xFEEDFACE;
constexpr std::uint32_t kMachMagic64 = 0xFEEDFACF;
constexpr std::uint32_t kLoadCommandCodeSignature = 0x1D;

constexpr std::size_t kFatHeaderSize = 8;
constexpr std::size_t kFatArchSize32 = 20;  // cputype, cpusubtype, offset, size, align
constexpr std::size_t kFatArchSize64 = 32;  // cputype, cpusubtype, offset (8), size (8), align, reserved
constexpr std::size_t kMachHeaderSize32 = 28;
constexpr std::size_t kMachHeaderSize64 = 32;
constexpr std::size_t kLoadCommandHeaderSize = 8;

// Real files carry a handful of architectures, a few hundred KiB of load commands and
// signatures of some MiB; these caps keep a hostile file from costing more.
constexpr std::uint32_t kMaxFatArchitectures = 64;
constexpr std::uint32_t kMaxLoadCommandBytes = 4u << 20;
constexpr std::uint32_t kMaxSignatureBytes = 64u << 20;

// What the magic number settles: how to read the other fields, and how many bytes to skip to reach
// the load commands.
struct MachHeader {
    ByteOrder order = ByteOrder::little;
    std::size_t size = 0;
};

// The magic is always read as big-endian, so a byte-swapped match reveals a little-endian file:
// the bytes CF FA ED FE read as 0xCFFAEDFE, the swapped 64-bit magic.
std::optional<MachHeader> machHeaderFor(std::uint32_t magicAsBigEndian) {
    switch (magicAsBigEndian) {
        case kMachMagic32: return MachHeader{ByteOrder::big, kMachHeaderSize32};
        case kMachMagic64: return MachHeader{ByteOrder::big, kMachHeaderSize64};
        case __builtin_bswap32(kMachMagic32): return MachHeader{ByteOrder::little, kMachHeaderSize32};
        case __builtin_bswap32(kMachMagic64): return MachHeader{ByteOrder::little, kMachHeaderSize64};
        default: return std::nullopt;
    }
}

// The order applies to the universal header and its table only; each member's own header is
// examined afresh. A wide table has 64-bit offsets and sizes.
struct FatHeader {
    ByteOrder order = ByteOrder::big;
    bool wide = false;
};

std::optional<FatHeader> fatHeaderFor(std::uint32_t magicAsBigEndian) {
    switch (magicAsBigEndian) {
        case kFatMagic: return FatHeader{ByteOrder::big, false};
        case kFatMagic64: return FatHeader{ByteOrder::big, true};
        case __builtin_bswap32(kFatMagic): return FatHeader{ByteOrder::little, false};
        case __builtin_bswap32(kFatMagic64): return FatHeader{ByteOrder::little, true};
        default: return std::nullopt;
    }
}

// Two four-byte fields come first in both layouts, so the offset is at 8; the size follows at 16
// when the offset takes eight bytes and at 12 when it takes four.
std::optional<MachOSlice> fatMember(ByteView arch, FatHeader header) {
    if (header.wide) {
        const auto offset = arch.uint64At(8, header.order);
        const auto size = arch.uint64At(16, header.order);
        if (!offset || !size) return std::nullopt;
        return MachOSlice{*offset, *size};
    }
    const auto offset = arch.uint32At(8, header.order);
    const auto size = arch.uint32At(12, header.order);
    if (!offset || !size) return std::nullopt;
    return MachOSlice{*offset, *size};
}

struct Range {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

// Walks every load command and answers the code-signature command's range; nothing when any
// command is malformed or there is no such command.
std::optional<Range> signatureRange(ByteView commands, std::uint32_t count, ByteOrder order) {
    std::optional<Range> found;
    std::size_t offset = 0;
    for (std::uint32_t index = 0; index < count; ++index) {
        const auto command = commands.uint32At(offset, order);
        const auto commandSize = commands.uint32At(offset + 4, order);
        // A command must at least cover its own header. This also guarantees progress: with a size
        // of zero, the walk would read the same command again until the count ran out.
        if (!command || !commandSize || *commandSize < kLoadCommandHeaderSize) return std::nullopt;
        const auto body = commands.slice(offset, *commandSize);
        if (!body) return std::nullopt;
        // The first match is kept, but the walk goes on, so a malformed command further down still
        // voids the result.
        if (*command == kLoadCommandCodeSignature && !found) {
            // Read through the command's own body, so that a command of only eight bytes fails
            // here instead of borrowing fields from the next one.
            const auto dataOffset = body->uint32At(8, order);
            const auto dataSize = body->uint32At(12, order);
            if (!dataOffset || !dataSize) return std::nullopt;
            found = Range{*dataOffset, *dataSize};
        }
        offset += *commandSize;
    }
    return found;
}

}  // namespace

std::optional<MachOFile> MachOFile::open(const std::string& path) {
    // Non-blocking, so that a named pipe in place of the executable cannot stall the open.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) return std::nullopt;
    struct stat info {};
    // Asks the open descriptor, not the path, so that the type and size belong to the very file
    // that will be read, even if the path is replaced meanwhile.
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return std::nullopt;
    return MachOFile(std::move(fd), static_cast<std::uint64_t>(info.st_size));
}

// Gives the whole range or nothing, never a shorter string. The range is checked before the buffer
// is allocated, so a false length cannot ask for more memory than the file has bytes.
std::optional<std::string> MachOFile::read(std::uint64_t offset, std::uint64_t length) const {
    const auto end = checkedAdd(offset, length);
    if (!end || *end > size_) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        // pread may deliver fewer bytes than asked for, hence the loop. It leaves the descriptor's
        // file position alone, so reads do not depend on their order.
        const ssize_t count = ::pread(fd_.get(), bytes.data() + done, bytes.size() - done,
                                      static_cast<off_t>(offset + done));
        if (count < 0 && errno == EINTR) continue;
        // Zero means end of file, reached when the file has become shorter since it was opened;
        // going on would loop forever.
        if (count <= 0) return std::nullopt;
        done += static_cast<std::size_t>(count);
    }
    return bytes;
}

std::vector<MachOSlice> MachOFile::slices() const {
    const auto start = read(0, 4);
    if (!start) return {};
    const std::uint32_t magic = *ByteView(*start).uint32At(0, ByteOrder::big);
    // A thin file is treated as a single slice at offset 0, so codeSignature needs no separate
    // case for it.
    if (machHeaderFor(magic)) return {MachOSlice{0, size_}};
    const auto fat = fatHeaderFor(magic);
    if (!fat) return {};

    const auto header = read(0, kFatHeaderSize);
    if (!header) return {};
    const std::uint32_t count = *ByteView(*header).uint32At(4, fat->order);
    // Checked before the table is read, which limits that read to 64 * 32 = 2048 bytes.
    if (count == 0 || count > kMaxFatArchitectures) return {};
    const std::size_t archSize = fat->wide ? kFatArchSize64 : kFatArchSize32;
    const auto table = read(kFatHeaderSize, std::uint64_t{count} * archSize);
    if (!table) return {};

    std::vector<MachOSlice> members;
    for (std::uint32_t index = 0; index < count; ++index) {
        const auto member = fatMember(*ByteView(*table).slice(index * archSize, archSize), *fat);
        if (!member) continue;
        // A member that reaches past the end of the file is left out while the others stay. The
        // checked sum also refuses an offset and size whose total wraps around 64 bits.
        const auto end = checkedAdd(member->offset, member->size);
        if (end && *end <= size_) members.push_back(*member);
    }
    return members;
}

std::optional<std::string> MachOFile::codeSignature(const MachOSlice& slice) const {
    // Takes enough for the larger header, or the whole slice if that is shorter. The size check
    // below then refuses a 28-byte slice with a 64-bit magic, while a 32-bit header of 28 bytes
    // still fits.
    const auto start = read(slice.offset, std::min<std::uint64_t>(slice.size, kMachHeaderSize64));
    if (!start) return std::nullopt;
    const ByteView startView(*start);
    const auto magic = startView.uint32At(0, ByteOrder::big);
    const auto header = magic ? machHeaderFor(*magic) : std::nullopt;
    if (!header || !startView.contains(0, header->size)) return std::nullopt;
    // The command count and their total size sit at 16 and 20 in both header layouts; only the
    // header's length differs.
    const std::uint32_t commandCount = *startView.uint32At(16, header->order);
    const std::uint32_t commandBytes = *startView.uint32At(20, header->order);
    // The sum is made in 64 bits so that it cannot wrap, and the commands must end within the
    // slice, not merely within the file.
    if (commandBytes > kMaxLoadCommandBytes || header->size + std::uint64_t{commandBytes} > slice.size) {
        return std::nullopt;
    }

    const auto commands = read(slice.offset + header->size, commandBytes);
    if (!commands) return std::nullopt;
    const auto range = signatureRange(ByteView(*commands), commandCount, header->order);
    if (!range || range->length == 0 || range->length > kMaxSignatureBytes) return std::nullopt;
    const auto end = checkedAdd(range->offset, range->length);
    // The signature's offset counts from the start of the slice, so it is checked against the
    // slice's size and shifted only for the read: in a slice at 16384, a data offset of 50000 is
    // read at 66384.
    if (!end || *end > slice.size) return std::nullopt;
    return read(slice.offset + range->offset, range->length);
}

}  // namespace corvanta
