#include "platform/workspace/URLOpener.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/foundation/DetachedProcess.h"

namespace corvanta {

std::optional<std::string> findProgramOnPath(std::string_view program, std::string_view searchPath) {
    if (program.empty() || program.find('/') != std::string_view::npos) return std::nullopt;
    while (true) {
        const auto colon = searchPath.find(':');
        const std::string_view folder = searchPath.substr(0, colon);
        if (folder.starts_with("/")) {
            const std::string candidate = std::string(folder) + "/" + std::string(program);
            struct stat info {};
            if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (colon == std::string_view::npos) return std::nullopt;
        searchPath.remove_prefix(colon + 1);
    }
}

Result<Done, Errno> openURLWithDesktop(const std::string& url) {
    const char* searchPath = std::getenv("PATH");
    const auto opener = findProgramOnPath("xdg-open", searchPath ? searchPath : "/usr/local/bin:/usr/bin:/bin");
    if (!opener) return fail(Errno{ENOENT});
    return startDetached({*opener, url});
}

}  // namespace corvanta
