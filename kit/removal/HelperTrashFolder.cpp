#include "kit/removal/HelperTrashFolder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/foundation/FileURL.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/RealPath.h"
#include "platform/foundation/UniqueFd.h"

namespace corvanta {

std::optional<std::string> helperTrashFolder(uid_t uid) {
    const auto home = recordedHomeFolder(uid);
    if (!home || home->empty() || *home == "/" || home->front() != '/') return std::nullopt;
    const UniqueFd folder(::open(home->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (!folder || ::fstat(folder.get(), &info) != 0 || info.st_uid != uid) return std::nullopt;
    // The Trash roots are named by their real paths: the home's is the one of the folder checked.
    const auto real = realPathOf(folder.get());
    if (!real) return std::nullopt;
    return paths::appendingPathComponent(*real, ".Trash");
}

}  // namespace corvanta
