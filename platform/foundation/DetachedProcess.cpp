/*
 * Starts programs with posix_spawn, each in a new session. Both public functions use one helper,
 * which prepares the file actions and attributes, builds null-terminated argument and environment
 * arrays and spawns. They differ in where output goes and in whether the caller receives the
 * process id. The posix_spawn calls return their error code directly, so errno is not consulted.
 */
#include "platform/foundation/DetachedProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

extern char** environ;

namespace corvanta {
namespace {

// The spawn settings, destroyed when dropped.
struct SpawnSetup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    // Members initialise in declaration order, so each object exists before its init call; the
    // flags tell the destructor which ones to destroy.
    bool actionsReady = ::posix_spawn_file_actions_init(&actions) == 0;
    bool attributesReady = ::posix_spawnattr_init(&attributes) == 0;

    SpawnSetup() = default;
    // A copy would destroy the same spawn objects a second time.
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    ~SpawnSetup() {
        if (actionsReady) ::posix_spawn_file_actions_destroy(&actions);
        if (attributesReady) ::posix_spawnattr_destroy(&attributes);
    }
};

enum class Output { inherited, discarded };

Result<pid_t, Errno> startInOwnSession(const std::vector<std::string>& argv,
                                       const std::map<std::string, std::string>& overrides, Output output) {
    // argv[0] is read below as the program's path, so there must be one.
    if (argv.empty()) return fail(Errno{EINVAL});
    SpawnSetup setup;
    if (!setup.actionsReady || !setup.attributesReady) return fail(Errno{ENOMEM});
    // These actions run in the child; the caller's own descriptors stay as they are.
    if (int error = ::posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0); error != 0)
        return fail(Errno{error});
    if (output == Output::discarded) {
        for (int stream : {STDOUT_FILENO, STDERR_FILENO}) {
            if (int error = ::posix_spawn_file_actions_addopen(&setup.actions, stream, "/dev/null", O_WRONLY, 0); error != 0)
                return fail(Errno{error});
        }
    }
    if (int error = ::posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSID); error != 0)
        return fail(Errno{error});

    std::vector<char*> arguments;
    // The pointers borrow the strings of `argv`, which outlive the call.
    for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable = *entry;
        // Inherited entries that are overridden are left out, so no overridden name appears twice.
        // An entry without '=' counts as a name in full.
        if (!overrides.contains(std::string(variable.substr(0, variable.find('='))))) variables.emplace_back(variable);
    }
    for (const auto& [name, value] : overrides) variables.push_back(name + "=" + value);
    std::vector<char*> environment;
    // Pointers are taken only once `variables` is complete, since its growth could move the
    // strings.
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
    pid_t pid = -1;
    if (int error = ::posix_spawn(&pid, argv[0].c_str(), &setup.actions, &setup.attributes, arguments.data(),
                                  environment.data());
        error != 0)
        return fail(Errno{error});
    return pid;
}

}  // namespace

Result<Done, Errno> startDetached(const std::vector<std::string>& argv,
                                  const std::map<std::string, std::string>& overrides) {
    auto started = startInOwnSession(argv, overrides, Output::inherited);
    if (!started) return fail(started.error());
    return Done{};
}

Result<pid_t, Errno> startQuietlyInOwnSession(const std::vector<std::string>& argv) {
    return startInOwnSession(argv, {}, Output::discarded);
}

}  // namespace corvanta
