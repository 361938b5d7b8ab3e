/*
 * Assembles Mach-O images byte by byte in strings. A signature is built from the inside out: the
 * code directory and the other blobs first, then an index and a super-blob around them, which
 * thin() places at the end of an image. fat() joins finished images behind a table of offsets.
 * Headers and load commands follow the byte order asked for, while signature data is big-endian
 * throughout.
 */
#include "testing/MachOWriter.h"

namespace corvanta {
namespace {

void append32(std::string& bytes, std::uint32_t value, ByteOrder order) {
    for (int i = 0; i < 4; ++i) {
        // For 0x11223344, big order shifts by 24, 16, 8, 0 and writes 11 22 33 44; little order
        // shifts by 0, 8, 16, 24 and writes 44 33 22 11.
        const int shift = order == ByteOrder::big ? 24 - 8 * i : 8 * i;
        bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

void append64(std::string& bytes, std::uint64_t value, ByteOrder order) {
    const auto high = static_cast<std::uint32_t>(value >> 32);
    const auto low = static_cast<std::uint32_t>(value);
    // The halves must swap along with the bytes inside them, otherwise a little-endian value would
    // have its two words exchanged.
    append32(bytes, order == ByteOrder::big ? high : low, order);
    append32(bytes, order == ByteOrder::big ? low : high, order);
}

void put32(std::string& bytes, std::size_t offset, std::uint32_t value, ByteOrder order) {
    std::string encoded;
    append32(encoded, value, order);
    // Overwrites four bytes that must already be there, so the length and all later offsets stay
    // as they were.
    bytes.replace(offset, 4, encoded);
}

void padTo(std::string& bytes, std::size_t alignment) {
    // Rounds up to the next multiple: with an alignment of 64, 72 bytes become 128, and 128 stay
    // 128.
    bytes.resize((bytes.size() + alignment - 1) / alignment * alignment, '\0');
}

std::string blob(std::uint32_t magic, const std::string& payload) {
    std::string bytes;
    append32(bytes, magic, ByteOrder::big);
    // The recorded length includes the magic and the length field, 8 bytes in all.
    append32(bytes, static_cast<std::uint32_t>(8 + payload.size()), ByteOrder::big);
    return bytes + payload;
}

std::string codeDirectory(const MachOWriter::Signature& signature) {
    const std::uint32_t version = signature.codeDirectoryVersion;
    // These sizes must match the fields appended below: nine 32-bit values, four single bytes and
    // the spare make 44, the scatter offset makes 48 and the team offset 52. The identifier starts
    // right after them, so a field added below needs a change here too.
    const std::size_t headerSize = version >= 0x20200 ? 52 : version >= 0x20100 ? 48 : 44;
    const std::uint32_t identifierOffset = static_cast<std::uint32_t>(headerSize);
    // The team follows the identifier and its terminating zero: with a 52-byte header and a
    // 5-character identifier it starts at 52 + 5 + 1 = 58. An offset of 0 means that there is no
    // team.
    const std::uint32_t teamOffset =
        signature.teamIdentifier ? identifierOffset + static_cast<std::uint32_t>(signature.identifier.size() + 1) : 0;
    std::string strings = signature.identifier + '\0';
    if (signature.teamIdentifier) strings += *signature.teamIdentifier + '\0';
    const auto length = static_cast<std::uint32_t>(headerSize + strings.size());

    std::string bytes;
    constexpr ByteOrder big = ByteOrder::big;
    append32(bytes, 0xFADE0C02, big);
    append32(bytes, length, big);
    append32(bytes, version, big);
    append32(bytes, 0, big);                 // flags
    append32(bytes, length, big);            // hash offset: no hashes follow
    append32(bytes, identifierOffset, big);
    append32(bytes, 0, big);                 // special slots
    append32(bytes, 0, big);                 // code slots
    append32(bytes, 0, big);                 // code limit
    // The braces make a string of these four bytes, zero included. The page size is stored as a
    // power of two: 2^12 = 4096.
    bytes += std::string{32, 2, 0, 12};      // hash size, hash type, platform, page size (4 KiB)
    append32(bytes, 0, big);                 // spare
    if (version >= 0x20100) append32(bytes, 0, big);  // scatter offset
    if (version >= 0x20200) append32(bytes, teamOffset, big);
    return bytes + strings;
}

std::string escapeXml(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        // Each source character is handled once, so the '&' of an inserted entity is not escaped
        // again.
        if (c == '&') escaped += "&amp;";
        else if (c == '<') escaped += "&lt;";
        else if (c == '>') escaped += "&gt;";
        else escaped += c;
    }
    return escaped;
}

}  // namespace

std::string MachOWriter::codeSignature(const Signature& signature) {
    std::vector<std::pair<std::uint32_t, std::string>> blobs;
    blobs.emplace_back(0, codeDirectory(signature));
    // The payload is a count of zero requirements, which makes a blob of 8 + 4 = 12 bytes.
    std::string emptyRequirements;
    append32(emptyRequirements, 0, ByteOrder::big);
    blobs.emplace_back(2, blob(0xFADE0C01, emptyRequirements));
    if (signature.entitlements) blobs.emplace_back(5, blob(0xFADE7171, *signature.entitlements));

    std::string index;
    std::string payload;
    // Offsets count from the start of the super-blob, past its 12-byte header and 8 bytes of index
    // per blob. With three blobs the first lies at 12 + 24 = 36. After the loop the offset has
    // passed the last blob and so equals the total length written below.
    std::uint32_t offset = static_cast<std::uint32_t>(12 + 8 * blobs.size());
    for (const auto& [slot, bytes] : blobs) {
        append32(index, slot, ByteOrder::big);
        append32(index, offset, ByteOrder::big);
        payload += bytes;
        offset += static_cast<std::uint32_t>(bytes.size());
    }
    std::string superBlob;
    append32(superBlob, 0xFADE0CC0, ByteOrder::big);
    append32(superBlob, offset, ByteOrder::big);
    append32(superBlob, static_cast<std::uint32_t>(blobs.size()), ByteOrder::big);
    return superBlob + index + payload;
}

std::string MachOWriter::thin(const Slice& slice) {
    const ByteOrder order = slice.order;
    const std::string signature = slice.signature ? codeSignature(*slice.signature) : std::string();
    const std::uint32_t commandCount = slice.signature ? 2 : 1;
    // Must equal the bytes of the commands written below: 24 for the UUID and 16 for the
    // signature.
    const std::uint32_t commandBytes = slice.signature ? 24 + 16 : 24;

    std::string bytes;
    append32(bytes, slice.is64Bit ? 0xFEEDFACF : 0xFEEDFACE, order);
    append32(bytes, slice.is64Bit ? 0x0100000C : 7, order);  // arm64 or i386
    append32(bytes, 0, order);                               // cpu subtype
    append32(bytes, 2, order);                               // executable
    append32(bytes, commandCount, order);
    append32(bytes, commandBytes, order);
    append32(bytes, 0, order);                               // flags
    if (slice.is64Bit) append32(bytes, 0, order);            // reserved

    append32(bytes, 0x1B, order);  // UUID command
    append32(bytes, 24, order);
    bytes += std::string(16, '\x5A');
    std::size_t signatureCommand = 0;
    if (slice.signature) {
        // The signature's place is known only after the padding and the code, so the command's
        // position is kept for patching. In a signed 64-bit image the command starts at 32 + 24 =
        // 56 and ends at 72; padding leads to 128, the code to 192. The value 192 is then written
        // at 56 + 8 = 64.
        signatureCommand = bytes.size();
        append32(bytes, 0x1D, order);
        append32(bytes, 16, order);
        append32(bytes, 0, order);  // data offset, set below
        append32(bytes, static_cast<std::uint32_t>(signature.size()), order);
    }
    padTo(bytes, 64);
    bytes += std::string(64, '\x90');  // stands for the code
    if (slice.signature) {
        // The size is already a multiple of 64 here, so this adds bytes only if the code above
        // changes length.
        padTo(bytes, 16);
        put32(bytes, signatureCommand + 8, static_cast<std::uint32_t>(bytes.size()), order);
        bytes += signature;
    }
    return bytes;
}

std::string MachOWriter::fat(const std::vector<std::string>& images, bool wide, ByteOrder order) {
    constexpr std::size_t alignment = 4096;
    std::string header;
    append32(header, wide ? 0xCAFEBABF : 0xCAFEBABE, order);
    append32(header, static_cast<std::uint32_t>(images.size()), order);
    std::string body;
    // The first 4096 bytes are kept for the header, so file offsets run 4096 ahead of positions in
    // the body. Images of 5000 and 100 bytes start at 4096 and 12288: the first ends at 9096,
    // which rounds up to 12288.
    std::size_t offset = alignment;
    for (const auto& image : images) {
        append32(header, 0x0100000C, order);
        append32(header, 0, order);
        if (wide) {
            append64(header, offset, order);
            append64(header, image.size(), order);
        } else {
            append32(header, static_cast<std::uint32_t>(offset), order);
            append32(header, static_cast<std::uint32_t>(image.size()), order);
        }
        // Must agree with the alignment constant: 2^12 = 4096.
        append32(header, 12, order);  // alignment as a power of two
        if (wide) append32(header, 0, order);
        body.resize(offset - alignment, '\0');
        body += image;
        offset = (alignment + body.size() + alignment - 1) / alignment * alignment;
    }
    // The table has to fit in these 4096 bytes, as resize() would cut off the rest. An entry takes
    // 20 bytes, or 32 when wide, after the first 8, which leaves room for 204 or 127 images.
    header.resize(alignment, '\0');
    return header + body;
}

std::string MachOWriter::entitlements(const std::vector<std::string>& applicationGroups) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n"
        "\t<key>com.apple.security.app-sandbox</key>\n\t<true/>\n"
        "\t<key>com.apple.security.application-groups</key>\n\t<array>\n";
    for (const auto& group : applicationGroups) text += "\t\t<string>" + escapeXml(group) + "</string>\n";
    return text + "\t</array>\n</dict>\n</plist>\n";
}

}  // namespace corvanta
