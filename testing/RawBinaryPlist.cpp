/*
 * Joins encoded objects into a binary property list: header, objects, offset table and trailer.
 * The object helpers make the strings that rawBinaryPlist() strings together, and a reference is
 * the position of an object in that list. References are not checked against the list, so an
 * object may name itself or one that does not exist.
 */
#include "testing/RawBinaryPlist.h"

#include <cstring>

namespace corvanta {
namespace {

void appendBigEndian(std::string& bytes, std::uint64_t value, int width) {
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xFF);
}

std::string marker(std::uint8_t type, std::size_t length) {
    // Three elements of type 0xA give the single byte A3; twenty give AF, then 12 00 00 00 14.
    if (length < 15) return std::string(1, static_cast<char>((type << 4) | length));
    std::string bytes(1, static_cast<char>((type << 4) | 0x0F));
    bytes += '\x12';  // a four-byte integer
    appendBigEndian(bytes, length, 4);
    return bytes;
}

}  // namespace

std::string rawBinaryPlist(const std::vector<std::string>& objects, std::uint8_t topObject) {
    std::string bytes = "bplist00";
    std::vector<std::size_t> offsets;
    for (const auto& object : objects) {
        // Offsets count from the start of the file, so the first object lies at 8, after the
        // header.
        offsets.push_back(bytes.size());
        bytes += object;
    }
    const std::size_t table = bytes.size();
    for (const std::size_t offset : offsets) appendBigEndian(bytes, offset, 4);
    // From here on the trailer takes 32 bytes: 6 + 1 + 1 + 3 * 8.
    bytes += std::string(6, '\0');
    bytes += '\x04';  // offset width
    bytes += '\x01';  // reference width
    appendBigEndian(bytes, objects.size(), 8);
    appendBigEndian(bytes, topObject, 8);
    appendBigEndian(bytes, table, 8);
    return bytes;
}

std::string rawArray(const std::vector<std::uint8_t>& references) {
    return marker(0xA, references.size()) + std::string(references.begin(), references.end());
}

std::string rawDictionary(const std::vector<std::pair<std::uint8_t, std::uint8_t>>& keyValueReferences) {
    std::string object = marker(0xD, keyValueReferences.size());
    // All key references come first, then all value references in the same order.
    for (const auto& entry : keyValueReferences) object += static_cast<char>(entry.first);
    for (const auto& entry : keyValueReferences) object += static_cast<char>(entry.second);
    return object;
}

std::string rawAsciiString(const std::string& text) { return marker(0x5, text.size()) + text; }

std::string rawUid(std::uint8_t index) { return {'\x80', static_cast<char>(index)}; }

std::string rawDate(double secondsSinceReference) {
    std::uint64_t bits = 0;
    // Copies the bit pattern; a cast would convert the number.
    std::memcpy(&bits, &secondsSinceReference, sizeof bits);
    std::string bytes = "\x33";
    appendBigEndian(bytes, bits, 8);
    return bytes;
}

}  // namespace corvanta
