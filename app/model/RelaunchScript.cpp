/*
 * Builds a shell loop that polls with signal 0 every 0.2 seconds, then execs so no shell stays
 * behind.
 */
#include "app/model/RelaunchScript.h"

namespace corvanta {

std::vector<std::string> relaunchCommand(pid_t pid, const std::string& path) {
    const std::string script = "while /bin/kill -0 " + std::to_string(pid) +
                               " 2>/dev/null; do /bin/sleep 0.2; done; exec \"$0\"";
    return {"/bin/sh", "-c", script, path};
}

}  // namespace corvanta
