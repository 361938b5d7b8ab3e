#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvanta {

// What the helper found on disk about one item in the caller's Trash.
struct CVTrashFacts {
    std::string resolvedPath;      // canonical absolute path of the item; empty when unresolved
    std::string resolvedTrashDir;  // canonical absolute path of the caller's Trash; empty when unresolved
    bool isDirectory = false;
    bool isRegularFile = false;
    bool finalComponentIsSymlink = false;  // the item itself, not followed
    bool isSameVolumeAsTrash = false;  // on the Trash's own mount: no mount point, even of the same device
    std::uint32_t ownerUID = 0;
    std::uint64_t hardLinkCount = 0;
    friend bool operator==(const CVTrashFacts&, const CVTrashFacts&) = default;
};

// Decides which root-owned items of the caller's Trash the helper may hand back or delete. Each
// check answers nothing (allowed) or the sentence of the first rule that fails.
namespace CVTrashGuard {

inline constexpr int maxBatchCount = 256;

// The item name as sent, judged before the disk is touched.
std::optional<std::string> staticNameRejectionReason(std::string_view name);
// Handing an item's ownership back to the caller and deleting it follow the same rules.
std::optional<std::string> reclaimRejectionReason(const CVTrashFacts& facts);
std::optional<std::string> deleteRejectionReason(const CVTrashFacts& facts);

}  // namespace CVTrashGuard

}  // namespace corvanta
