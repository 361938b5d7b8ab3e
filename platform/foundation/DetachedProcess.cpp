#include "platform/foundation/DetachedProcess.h"

#include <fcntl.h>
#include <spawn.h>

#include <cerrno>

extern char** environ;

namespace corvanta {
namespace {

// The spawn settings, destroyed when dropped.
struct SpawnSetup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    bool actionsReady = ::posix_spawn_file_actions_init(&actions) == 0;
    bool attributesReady = ::posix_spawnattr_init(&attributes) == 0;

    SpawnSetup() = default;
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    ~SpawnSetup() {
        if (actionsReady) ::posix_spawn_file_actions_destroy(&actions);
        if (attributesReady) ::posix_spawnattr_destroy(&attributes);
    }
};

}  // namespace

Result<Done, Errno> startDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return fail(Errno{EINVAL});
    SpawnSetup setup;
    if (!setup.actionsReady || !setup.attributesReady) return fail(Errno{ENOMEM});
    if (int error = ::posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0); error != 0)
        return fail(Errno{error});
    if (int error = ::posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSID); error != 0)
        return fail(Errno{error});

    std::vector<char*> arguments;
    for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    pid_t pid = -1;
    if (int error = ::posix_spawn(&pid, argv[0].c_str(), &setup.actions, &setup.attributes, arguments.data(), environ);
        error != 0)
        return fail(Errno{error});
    return Done{};
}

}  // namespace corvanta
