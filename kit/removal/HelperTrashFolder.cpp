#include "kit/removal/HelperTrashFolder.h"

#include "platform/foundation/FileURL.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/OpenDirectory.h"

namespace corvanta {

std::optional<std::string> helperTrashFolder(uid_t uid) {
    const auto home = recordedHomeFolder(uid);
    if (!home || home->empty() || *home == "/" || !openDirectoryWithoutLinks(*home)) return std::nullopt;
    // No link on the way, so the standardised path is the real one.
    return paths::appendingPathComponent(paths::standardized(*home), ".Trash");
}

}  // namespace corvanta
