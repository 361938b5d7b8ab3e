#include "helper/HelperFacts.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/foundation/FileURL.h"
#include "platform/foundation/HomeFolder.h"

namespace corvanta {
namespace {

std::optional<std::string> resolvedPath(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) return std::nullopt;
    return std::string(resolved.get());
}

struct Examined {
    std::string resolvedPath;
    bool finalComponentIsSymlink = false;
    struct stat resolved {};
};

// lstat of the path, then realpath, then stat of the resolved path; nothing if any fails.
std::optional<Examined> examine(const std::string& path) {
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0) return std::nullopt;
    auto resolved = resolvedPath(path);
    if (!resolved) return std::nullopt;
    Examined examined{std::move(*resolved), S_ISLNK(named.st_mode), {}};
    if (::stat(examined.resolvedPath.c_str(), &examined.resolved) != 0) return std::nullopt;
    return examined;
}

}  // namespace

std::optional<CVRemovalFacts> gatherRemovalFacts(const std::string& path) {
    const auto examined = examine(path);
    if (!examined) return std::nullopt;
    return CVRemovalFacts{examined->resolvedPath, S_ISDIR(examined->resolved.st_mode),
                          examined->finalComponentIsSymlink, paths::standardized(path) != examined->resolvedPath,
                          examined->resolved.st_uid};
}

std::optional<CVReceiptFacts> gatherReceiptFacts(const std::string& lexicalPath) {
    const auto examined = examine(lexicalPath);
    if (!examined) return std::nullopt;
    return CVReceiptFacts{examined->resolvedPath, S_ISREG(examined->resolved.st_mode),
                          examined->finalComponentIsSymlink, examined->resolved.st_uid,
                          static_cast<std::uint64_t>(examined->resolved.st_nlink)};
}

std::optional<CVTrashFacts> gatherTrashFacts(const std::string& name, uid_t callerUID) {
    const auto home = recordedHomeFolder(callerUID);
    if (!home || home->empty() || *home == "/") return std::nullopt;
    const std::string trashPath = paths::appendingPathComponent(*home, ".Trash");
    const auto resolvedTrash = resolvedPath(trashPath);
    if (!resolvedTrash) return std::nullopt;
    const auto examined = examine(paths::appendingPathComponent(trashPath, name));
    if (!examined) return std::nullopt;
    struct stat trash {};
    const bool sameVolume = ::stat(resolvedTrash->c_str(), &trash) == 0 && trash.st_dev == examined->resolved.st_dev;
    return CVTrashFacts{examined->resolvedPath,
                        *resolvedTrash,
                        S_ISDIR(examined->resolved.st_mode),
                        S_ISREG(examined->resolved.st_mode),
                        examined->finalComponentIsSymlink,
                        sameVolume,
                        examined->resolved.st_uid,
                        static_cast<std::uint64_t>(examined->resolved.st_nlink)};
}

}  // namespace corvanta
