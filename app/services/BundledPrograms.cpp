/*
 * Builds helper program paths by swapping the last component of the executable's path, so
 * "/opt/x/app" gives "/opt/x/corvanta-pluginkit"; whether the file exists is not checked here.
 */
#include "app/services/BundledPrograms.h"

#include "platform/foundation/FileURL.h"

namespace corvanta::BundledPrograms {

std::string pluginKit(const std::string& applicationExecutable) {
    return paths::appendingPathComponent(paths::deletingLastPathComponent(applicationExecutable), "corvanta-pluginkit");
}

std::string trashRename(const std::string& applicationExecutable) {
    return paths::appendingPathComponent(paths::deletingLastPathComponent(applicationExecutable),
                                         "corvanta-trash-rename");
}

}  // namespace corvanta::BundledPrograms
