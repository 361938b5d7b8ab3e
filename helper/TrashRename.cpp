#include "helper/TrashRename.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/foundation/FileURL.h"
#include "platform/foundation/OpenDirectory.h"

namespace corvanta {
namespace {

bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool isAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string reasonOf(int code) {
    char buffer[256];
    return ::strerror_r(code, buffer, sizeof buffer);
}

}  // namespace

Result<TrashRenameRequest, std::string> TrashRenameRequest::parse(const std::vector<std::string>& arguments) {
    if (arguments.size() != 4) return fail(std::string("usage: <owner uid> <Trash folder> <source> <name>"));
    const std::string& uidText = arguments[0];
    unsigned long uid = 0;
    const auto [end, error] = std::from_chars(uidText.data(), uidText.data() + uidText.size(), uid);
    if (uidText.empty() || error != std::errc() || end != uidText.data() + uidText.size() ||
        uid != static_cast<uid_t>(uid))
        return fail(std::string("The owner is not a user id."));
    TrashRenameRequest request{static_cast<uid_t>(uid), arguments[1], arguments[2], arguments[3]};
    if (!isAbsolute(request.trashFolder) || !isAbsolute(request.source))
        return fail(std::string("The Trash folder and the item must be absolute paths."));
    if (!isPlainName(request.name) || !isPlainName(paths::lastPathComponent(request.source)))
        return fail(std::string("The item's name is not well-formed."));
    return request;
}

Result<Done, std::string> renameIntoEnteredTrash(const TrashRenameRequest& request) {
    UniqueFd here(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat hereInfo {};
    if (!here || ::fstat(here.get(), &hereInfo) != 0) return fail(std::string("Could not inspect the folder entered."));
    // The path is walked again without links: a Trash folder swapped for a link (before or after
    // the command entered it) leads elsewhere or nowhere.
    const auto expected = openDirectoryWithoutLinks(request.trashFolder);
    struct stat expectedInfo {};
    if (!expected || ::fstat(expected.value().get(), &expectedInfo) != 0 || expectedInfo.st_dev != hereInfo.st_dev ||
        expectedInfo.st_ino != hereInfo.st_ino)
        return fail(std::string("The folder entered is not your Trash folder; nothing was moved."));
    if (hereInfo.st_uid != request.ownerUID)
        return fail(std::string("Your Trash folder is not owned by you; nothing was moved."));

    const auto parent = openDirectoryWithoutLinks(paths::deletingLastPathComponent(request.source));
    if (!parent) return fail("Could not open the item's folder: " + reasonOf(parent.error().code) + ".");
    const std::string sourceName = paths::lastPathComponent(request.source);
    if (::renameat2(parent.value().get(), sourceName.c_str(), here.get(), request.name.c_str(), RENAME_NOREPLACE) != 0) {
        const int code = errno;
        if (code == EXDEV) return fail(std::string("The item and your Trash are on different mounts; nothing was copied."));
        return fail("The item could not be renamed into your Trash: " + reasonOf(code) + ".");
    }
    return Done{};
}

}  // namespace corvanta
