#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/BundleBuilder.h"
#include "testing/TemporaryFolder.h"

extern char** environ;

namespace corvanta {

// A desktop's worth of processes that sleep while they are held, as the process table of a real
// machine has them (300 to 500): most run a program outside any bundle, some run the executable of
// an application bundle, and a few are shell scripts inside a bundle (each with its sleeping child).
// All are ended, and waited for, when this is dropped.
class SleepingProcesses {
public:
    static constexpr int total = 500;
    static constexpr int bundleExecutables = 40;
    static constexpr int bundleScripts = 10;  // each also starts a sleep of its own

    SleepingProcesses() {
        const std::string sleep = "/bin/sleep";
        std::ifstream program(sleep, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(program)), std::istreambuf_iterator<char>());
        if (bytes.empty()) throw std::runtime_error("cannot read " + sleep);
        try {
            for (int index = 0; index < bundleExecutables; ++index) {
                const std::string name = "Sleeper " + std::to_string(index);
                const std::string bundle = BundleBuilder(folder_.path() + "/" + name + ".app")
                                               .identifier("com.example.sleeper" + std::to_string(index))
                                               .executable(name, bytes)
                                               .build();
                const std::string executable = bundle + "/Contents/MacOS/" + name;
                ::chmod(executable.c_str(), 0755);
                start({executable, "3600"});
            }
            for (int index = 0; index < bundleScripts; ++index) {
                const std::string bundle = BundleBuilder(folder_.path() + "/Script " + std::to_string(index) + ".app")
                                               .identifier("com.example.script" + std::to_string(index))
                                               .executable("run", "sleep 3600\n")
                                               .build();
                start({"/bin/sh", bundle + "/Contents/MacOS/run"});
            }
            while (static_cast<int>(children_.size()) < total - bundleScripts) start({sleep, "3600"});
        } catch (...) {
            end();
            throw;
        }
    }

    ~SleepingProcesses() { end(); }

    SleepingProcesses(const SleepingProcesses&) = delete;
    SleepingProcesses& operator=(const SleepingProcesses&) = delete;

private:
    // Each child joins the first one's process group, so that one signal ends them and their own children.
    void start(std::vector<std::string> arguments) {
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, group_);
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        const int failed = ::posix_spawn(&child, argv[0], nullptr, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        if (failed != 0) throw std::runtime_error("cannot start " + arguments[0]);
        if (group_ == 0) group_ = child;
        children_.push_back(child);
    }

    void end() {
        if (group_ != 0) ::kill(-group_, SIGKILL);
        for (const pid_t child : children_) {
            int status = 0;
            ::waitpid(child, &status, 0);
        }
        children_.clear();
        group_ = 0;
    }

    TemporaryFolder folder_;
    pid_t group_ = 0;
    std::vector<pid_t> children_;
};

}  // namespace corvanta
