/*
 * Parses five arguments into a request and renames a folder into the Trash folder that is the
 * process's current directory. moveIntoEnteredTrash first establishes that the current folder is
 * the one named, then opens the item's parent and the item, renames relative to descriptors and
 * compares what arrived with what was examined before changing its owner. A failure up to and
 * including the rename leaves the item where it was; a later one leaves it under its new name in
 * the Trash.
 */
#include "helper/TrashRename.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

#include "helper/PrivilegedTrashExecutor.h"
#include "helper/TrashOpenModes.h"
#include "platform/foundation/FileURL.h"
#include "platform/foundation/MountIdentity.h"
#include "platform/foundation/OpenDirectory.h"

namespace corvanta {
namespace {

constexpr char differentMounts[] = "The item and your Trash are on different mounts; nothing was copied.";

// Keeps the name to a single entry of an open folder: a slash would make it a path, and an
// embedded NUL would cut it short when it is passed as a C string.
bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool isAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string reasonOf(int code) {
    char buffer[256];
    // The returned pointer is used, not the buffer, because the GNU form of strerror_r may return
    // a fixed string and leave the buffer untouched.
    return ::strerror_r(code, buffer, sizeof buffer);
}

// A decimal user or group id, nothing else.
template <typename Id>
std::optional<Id> parseId(const std::string& text) {
    unsigned long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test refuses trailing text such as "12x". The comparison after narrowing refuses
    // numbers too large for the id type: with 32-bit ids, 4294967296 would otherwise turn into 0,
    // which is root.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value != static_cast<Id>(value))
        return std::nullopt;
    return static_cast<Id>(value);
}

}  // namespace

Result<TrashRenameRequest, std::string> TrashRenameRequest::parse(const std::vector<std::string>& arguments) {
    if (arguments.size() != 5)
        return fail(std::string("usage: <owner uid> <owner gid> <Trash folder> <source> <name>"));
    const auto uid = parseId<uid_t>(arguments[0]);
    const auto gid = parseId<gid_t>(arguments[1]);
    if (!uid || !gid) return fail(std::string("The owner is not a user and group id."));
    TrashRenameRequest request{*uid, *gid, arguments[2], arguments[3], arguments[4]};
    if (!isAbsolute(request.trashFolder) || !isAbsolute(request.source))
        return fail(std::string("The Trash folder and the item must be absolute paths."));
    // Both names are later passed to renameat2 relative to open folders, so the source's last
    // component has to meet the same rule.
    if (!isPlainName(request.name) || !isPlainName(paths::lastPathComponent(request.source)))
        return fail(std::string("The item's name is not well-formed."));
    return request;
}

Result<Done, std::string> moveIntoEnteredTrash(const TrashRenameRequest& request) {
    UniqueFd here(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat hereInfo {};
    // Stays empty when the folder could not be opened, so mountIdOf is not asked about an invalid
    // descriptor.
    const auto trashMount = here ? mountIdOf(here.get()) : std::nullopt;
    if (!here || ::fstat(here.get(), &hereInfo) != 0 || !trashMount)
        return fail(std::string("Could not inspect the folder entered."));
    // The path is walked again without links: a Trash folder swapped for a link (before or after
    // the command entered it) leads elsewhere or nowhere, and one entered through another process's
    // root or namespace is another mount even where it is the same folder.
    const auto expected = openDirectoryWithoutLinks(request.trashFolder);
    if (!expected || !sameFileOnSameMount(expected.value().get(), here.get()))
        return fail(std::string("The folder entered is not your Trash folder; nothing was moved."));
    if (hereInfo.st_uid != request.ownerUID)
        return fail(std::string("Your Trash folder is not owned by you; nothing was moved."));

    const auto parent = openDirectoryWithoutLinks(paths::deletingLastPathComponent(request.source));
    if (!parent) return fail("Could not open the item's folder: " + reasonOf(parent.error().code) + ".");
    const std::string sourceName = paths::lastPathComponent(request.source);
    // Held open until the function returns, so the inode cannot be freed and its number reused;
    // that makes the device and inode comparison after the rename meaningful.
    const UniqueFd item(::openat(parent.value().get(), sourceName.c_str(), PrivilegedTrashExecutor::lookMode));
    struct stat before {};
    if (!item || ::fstat(item.get(), &before) != 0) return fail("Could not open the item: " + reasonOf(errno) + ".");
    if (!liesOnMount(item.get(), *trashMount)) return fail(std::string(differentMounts));
    if (!S_ISDIR(before.st_mode)) return fail(std::string("The item is not a folder; nothing was moved."));
    // The kernel tests for an existing name and renames in one step, so nothing can appear at the
    // name in between and be replaced.
    if (::renameat2(parent.value().get(), sourceName.c_str(), here.get(), request.name.c_str(), RENAME_NOREPLACE) != 0) {
        // Saved at once, before other calls can change errno.
        const int code = errno;
        if (code == EXDEV) return fail(std::string(differentMounts));
        return fail("The item could not be renamed into your Trash: " + reasonOf(code) + ".");
    }

    // Given through what the rename put at the name, never by looking the name up for each entry.
    const UniqueFd moved(::openat(here.get(), request.name.c_str(), PrivilegedTrashExecutor::folderMode));
    struct stat after {};
    if (!moved || ::fstat(moved.get(), &after) != 0 || after.st_dev != before.st_dev || after.st_ino != before.st_ino ||
        !liesOnMount(moved.get(), *trashMount))
        return fail(std::string("The item changed while it was moved and was not given to you."));
    // What another user owns stays theirs.
    if (after.st_uid == 0)
        PrivilegedTrashExecutor::chownTree(moved.get(), request.ownerUID, request.ownerGID, *trashMount, 0);
    return Done{};
}

}  // namespace corvanta
