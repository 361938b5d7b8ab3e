/*
 * Turns the raw bytes of an embedded signature into a small record of texts.
 * parseEmbeddedSignature first settles the bounds of the outer blob, then walks its index and
 * hands each entry of interest to blobAt, which narrows the view to that one blob. From there on,
 * offsets count from the start of the narrowed view, so a bad offset in one blob cannot reach into
 * another. A malformed blob that is looked at voids the whole result rather than leaving a partly
 * filled record.
 */
#include "platform/security/EmbeddedSignature.h"

#include "platform/security/ByteView.h"

namespace corvanta {
namespace {

// Blob magics, slot numbers and offsets of the code-signing format's published layout.
constexpr std::uint32_t kEmbeddedSignatureMagic = 0xFADE0CC0;
constexpr std::uint32_t kCodeDirectoryMagic = 0xFADE0C02;
constexpr std::uint32_t kEntitlementsMagic = 0xFADE7171;
constexpr std::uint32_t kCodeDirectorySlot = 0;
constexpr std::uint32_t kEntitlementsSlot = 5;

constexpr std::size_t kSuperBlobHeaderSize = 12;  // magic, length, count
constexpr std::size_t kBlobIndexSize = 8;         // type, offset
constexpr std::size_t kBlobHeaderSize = 8;        // magic, length
constexpr std::size_t kCodeDirectoryVersionOffset = 8;
constexpr std::size_t kCodeDirectoryIdentifierOffset = 20;
constexpr std::size_t kCodeDirectoryTeamOffset = 48;
// Directories below this version are not asked for a team, since the bytes at the team offset need
// not hold that field there.
constexpr std::uint32_t kFirstVersionWithTeam = 0x20200;

constexpr ByteOrder kOrder = ByteOrder::big;

// The blob an index entry points at, bounded by its own length field.
std::optional<ByteView> blobAt(ByteView superBlob, std::uint32_t offset, std::uint32_t magic) {
    // The length field counts the blob's own eight header bytes, so a smaller value is refused;
    // the caller relies on this when it cuts the header off.
    const auto foundMagic = superBlob.uint32At(offset, kOrder);
    const auto length = superBlob.uint32At(offset + std::size_t{4}, kOrder);
    if (!foundMagic || !length || *foundMagic != magic || *length < kBlobHeaderSize) return std::nullopt;
    return superBlob.slice(offset, *length);
}

std::optional<std::string> textAt(ByteView blob, std::uint32_t offset) {
    const auto text = blob.cStringAt(offset);
    if (!text || !isValidUtf8(*text)) return std::nullopt;
    return std::string(*text);
}

// Writes into the signature as it goes, so after a false return the identifier may already be set;
// the caller then drops the whole record.
bool readCodeDirectory(ByteView directory, EmbeddedSignature& signature) {
    const auto version = directory.uint32At(kCodeDirectoryVersionOffset, kOrder);
    const auto identifierOffset = directory.uint32At(kCodeDirectoryIdentifierOffset, kOrder);
    if (!version || !identifierOffset) return false;
    auto identifier = textAt(directory, *identifierOffset);
    if (!identifier) return false;
    signature.identifier = std::move(*identifier);
    if (*version < kFirstVersionWithTeam) return true;
    const auto teamOffset = directory.uint32At(kCodeDirectoryTeamOffset, kOrder);
    if (!teamOffset) return false;
    // A zero offset means that no team is recorded, which is a valid signature; a nonzero offset
    // must lead to readable text.
    if (*teamOffset == 0) return true;
    signature.teamIdentifier = textAt(directory, *teamOffset);
    return signature.teamIdentifier.has_value();
}

}  // namespace

std::optional<EmbeddedSignature> parseEmbeddedSignature(std::string_view bytes) {
    const ByteView whole(bytes);
    const auto magic = whole.uint32At(0, kOrder);
    const auto length = whole.uint32At(4, kOrder);
    const auto count = whole.uint32At(8, kOrder);
    if (!magic || !length || !count || *magic != kEmbeddedSignatureMagic) return std::nullopt;
    const auto superBlob = whole.slice(0, *length);
    // The length is tested before the subtraction, which would wrap around for a value under 12.
    // Dividing instead of multiplying the count keeps a huge count from overflowing: a length of
    // 28 leaves (28 - 12) / 8 = 2 entries, so a count of 3 is refused.
    if (!superBlob || *length < kSuperBlobHeaderSize ||
        *count > (*length - kSuperBlobHeaderSize) / kBlobIndexSize) {
        return std::nullopt;
    }

    EmbeddedSignature signature;
    bool sawCodeDirectory = false;
    for (std::uint32_t index = 0; index < *count; ++index) {
        const std::size_t entry = kSuperBlobHeaderSize + std::size_t{index} * kBlobIndexSize;
        // Both reads have a value because of the count check above: with two entries in 28 bytes,
        // the last one starts at 20 and its offset field ends at 28.
        const std::uint32_t slot = *superBlob->uint32At(entry, kOrder);
        const std::uint32_t offset = *superBlob->uint32At(entry + 4, kOrder);
        // The first entry of a slot wins; later ones with the same slot number are passed over
        // without being parsed, as are entries of other slots.
        if (slot == kCodeDirectorySlot && !sawCodeDirectory) {
            const auto directory = blobAt(*superBlob, offset, kCodeDirectoryMagic);
            if (!directory || !readCodeDirectory(*directory, signature)) return std::nullopt;
            sawCodeDirectory = true;
        } else if (slot == kEntitlementsSlot && !signature.entitlements) {
            const auto entitlements = blobAt(*superBlob, offset, kEntitlementsMagic);
            if (!entitlements) return std::nullopt;
            // Copies the text after the magic and length. A blob of exactly eight bytes gives an
            // empty string, which still differs from having no entitlements.
            signature.entitlements = std::string(entitlements->suffix(kBlobHeaderSize)->bytes());
        }
    }
    // Entitlements alone are not enough: without a code directory there is no identifier to
    // report.
    if (!sawCodeDirectory) return std::nullopt;
    return signature;
}

}  // namespace corvanta
