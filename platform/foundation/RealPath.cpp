/*
 * Resolves a path with realpath, and an open descriptor by resolving its link under /proc/self/fd.
 */
#include "platform/foundation/RealPath.h"

#include <cstdlib>
#include <memory>

namespace corvanta {

std::optional<std::string> realPath(const std::string& path) {
    // Given a null buffer, realpath allocates the result, which must go back through free.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) return std::nullopt;
    return std::string(resolved.get());
}

std::optional<std::string> realPathOf(int fd) { return realPath("/proc/self/fd/" + std::to_string(fd)); }

}  // namespace corvanta
