#include "helper/HelperFacts.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "helper/TrashOpenModes.h"
#include "platform/foundation/FileURL.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/MountIdentity.h"
#include "shared/GuardTerms.h"

namespace corvanta {
namespace {

using PrivilegedTrashExecutor::MoveError;

// The entry that ends `path`, not followed, read relative to its folder once that folder has been
// opened and proved by `isAllowedFolder`; nothing when either step fails.
template <typename FolderCheck>
std::optional<struct stat> entryInFolder(const std::string& path, FolderCheck isAllowedFolder) {
    const UniqueFd folder(::open(paths::deletingLastPathComponent(path).c_str(), PrivilegedTrashExecutor::folderMode));
    if (!folder || !isAllowedFolder(folder.get())) return std::nullopt;
    struct stat entry {};
    if (::fstatat(folder.get(), paths::lastPathComponent(path).c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return entry;
}

}  // namespace

std::optional<CVRemovalFacts> gatherRemovalFacts(const std::string& path) {
    // Nothing on the way is followed, so the standardised text is the path the bundle is reached by.
    CVRemovalFacts facts{paths::standardized(path)};
    if (!guardterms::contains(CVRemovalGuard::allowedParents, paths::deletingLastPathComponent(facts.resolvedPath)))
        return facts;
    const auto entry = entryInFolder(facts.resolvedPath, [](int folder) {
        return PrivilegedTrashExecutor::assertIsAllowedParent(folder).ok();
    });
    if (!entry) return std::nullopt;
    facts.isDirectory = S_ISDIR(entry->st_mode);
    facts.finalComponentIsSymlink = S_ISLNK(entry->st_mode);
    facts.ownerUID = entry->st_uid;
    return facts;
}

std::optional<CVReceiptFacts> gatherReceiptFacts(const std::string& lexicalPath) {
    const auto entry = entryInFolder(lexicalPath, [](int folder) {
        return PrivilegedTrashExecutor::assertIsReceiptsParent(folder).ok();
    });
    if (!entry) return std::nullopt;
    return CVReceiptFacts{lexicalPath, S_ISREG(entry->st_mode), S_ISLNK(entry->st_mode), entry->st_uid,
                          static_cast<std::uint64_t>(entry->st_nlink)};
}

Result<CVTrashFacts, MoveError> gatherTrashFacts(const std::string& name, uid_t callerUID, gid_t callerGID) {
    const MoveError notInTrash{std::string(PrivilegedTrashExecutor::notInTrashSentence)};
    // A caller without a usable home folder has no Trash to hold the item.
    const auto home = recordedHomeFolder(callerUID);
    if (!home || home->empty() || *home == "/") return fail(notInTrash);
    auto trash = PrivilegedTrashExecutor::openCallerTrash(callerUID, callerGID,
                                                          PrivilegedTrashExecutor::MissingTrash::leave);
    if (!trash) return fail(trash.error());
    // The name is looked up once; what is judged is what that lookup reached.
    const UniqueFd entry(::openat(trash.value().fd.get(), name.c_str(), PrivilegedTrashExecutor::lookMode));
    struct stat item {};
    if (!entry || ::fstat(entry.get(), &item) != 0) return fail(notInTrash);
    const std::string trashPath = paths::standardized(trash.value().path);
    return CVTrashFacts{paths::appendingPathComponent(trashPath, name),
                        trashPath,
                        S_ISDIR(item.st_mode),
                        S_ISREG(item.st_mode),
                        S_ISLNK(item.st_mode),
                        // A folder bound over the name keeps the device when it is of the same file system.
                        liesOnMount(entry.get(), trash.value().mountId),
                        item.st_uid,
                        static_cast<std::uint64_t>(item.st_nlink)};
}

}  // namespace corvanta
