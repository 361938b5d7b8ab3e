/*
 * Judges a Trash item first by its name, then by the facts found on disk. Reclaiming and deleting
 * share itemRejectionReason, so a rule changed there changes both.
 */
#include "shared/CVTrashGuard.h"

#include "platform/foundation/FileURL.h"
#include "shared/GuardTerms.h"

namespace corvanta::CVTrashGuard {
namespace {

constexpr std::size_t maxNameBytes = 255;

std::optional<std::string> itemRejectionReason(const CVTrashFacts& facts) {
    if (!guardterms::isResolvable(facts.resolvedPath)) return "The item path could not be resolved.";
    if (!guardterms::isResolvable(facts.resolvedTrashDir)) return "Your Trash folder could not be resolved.";
    // Only direct children pass: for a Trash at /t/Trash, the item /t/Trash/a/b has the parent
    // /t/Trash/a and is refused.
    if (paths::deletingLastPathComponent(facts.resolvedPath) != facts.resolvedTrashDir)
        return "The item is not directly inside your Trash.";
    if (facts.finalComponentIsSymlink) return "The item is a symbolic link.";
    if (!facts.isSameVolumeAsTrash) return "The item is on a different volume from your Trash.";
    if (facts.ownerUID != 0) return "The item is already yours (it does not require elevation).";
    if (facts.isRegularFile) {
        // Another link would be a second name for the same file, so a change of owner would reach
        // it there too.
        if (facts.hardLinkCount == 1) return std::nullopt;
        return "The item has extra hard links; refusing for safety.";
    }
    // A folder's link count counts its subfolders, so it says nothing about extra links.
    if (facts.isDirectory) return std::nullopt;
    return "The item is not a file or folder.";
}

}  // namespace

std::optional<std::string> staticNameRejectionReason(std::string_view name) {
    if (name.empty()) return "The item name is empty.";
    if (name.size() > maxNameBytes) return "The item name is too long.";
    if (name.find('\0') != std::string_view::npos) return "The item name contains a NUL byte.";
    // Only these two whole names are refused; "..notes" is an ordinary name and passes.
    if (name == "." || name == "..") return "The item name is a directory reference.";
    // Without a slash the name stays a single component and can't reach into a subfolder.
    if (name.find('/') != std::string_view::npos) return "The item name contains a path separator.";
    return std::nullopt;
}

std::optional<std::string> reclaimRejectionReason(const CVTrashFacts& facts) { return itemRejectionReason(facts); }

std::optional<std::string> deleteRejectionReason(const CVTrashFacts& facts) { return itemRejectionReason(facts); }

}  // namespace corvanta::CVTrashGuard
