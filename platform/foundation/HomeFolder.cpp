/*
 * Looks a home folder up in the environment first and the user database second, with "/" as the
 * last resort, so homeFolder never gives an empty path.
 */
#include "platform/foundation/HomeFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace corvanta {

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
    const auto recorded = recordedHomeFolder(::getuid());
    return recorded && !recorded->empty() ? *recorded : "/";
}

std::optional<std::string> recordedHomeFolder(uid_t uid) {
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 4096);
    for (;;) {
        passwd record{};
        passwd* found = nullptr;
        const int error = ::getpwuid_r(uid, &record, buffer.data(), buffer.size(), &found);
        // ERANGE means the record did not fit: the buffer doubles, say from 4096 to 8192 bytes,
        // until it holds 1 MiB.
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || found == nullptr) return std::nullopt;
        // pw_dir points into buffer, so the text is copied out before that goes.
        return std::string(record.pw_dir != nullptr ? record.pw_dir : "");
    }
}

}  // namespace corvanta
