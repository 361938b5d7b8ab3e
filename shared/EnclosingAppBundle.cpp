#include "shared/EnclosingAppBundle.h"

#include "platform/foundation/FileURL.h"
#include "shared/AppBundleName.h"

namespace corvanta {

std::optional<std::string> enclosingAppBundlePath(std::string_view executablePath) {
    std::string path = paths::standardized(executablePath);
    while (paths::pathComponents(path).size() >= 2) {
        if (hasAppExtension(path)) return path;
        path = paths::deletingLastPathComponent(path);
    }
    return std::nullopt;
}

}  // namespace corvanta
