#include "kit/removal/HelperTrashFolder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "platform/foundation/FileURL.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/UniqueFd.h"

namespace corvanta {

std::optional<std::string> helperTrashFolder(uid_t uid) {
    const auto home = recordedHomeFolder(uid);
    if (!home || home->empty() || *home == "/" || home->front() != '/') return std::nullopt;
    const UniqueFd folder(::open(home->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (!folder || ::fstat(folder.get(), &info) != 0 || info.st_uid != uid) return std::nullopt;
    // The Trash roots are named by their real paths.
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(home->c_str(), nullptr), &std::free);
    if (!real) return std::nullopt;
    return paths::appendingPathComponent(real.get(), ".Trash");
}

}  // namespace corvanta
