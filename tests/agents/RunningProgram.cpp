/*
 * Starts and ends child processes for the tests that run real executables, and offers the waiting
 * and script-writing they need. The process id is the object's whole state: positive while a child
 * is running or still to be reaped, -1 after a failed start, stop() or wait().
 */
#include "tests/agents/RunningProgram.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <thread>

#include "platform/foundation/DirectoryListing.h"

extern char** environ;

namespace corvanta {

RunningProgram::RunningProgram(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        // Leaves out inherited variables that the caller sets, as a name listed twice could still
        // give the child the old value.
        if (!environment.contains(variable.substr(0, variable.find('=')))) variables.push_back(variable);
    }
    for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
    std::vector<char*> envp;
    // Pointers are taken only once the list is complete; a growing vector would move the strings
    // under them.
    for (auto& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<char*> arguments;
    for (const auto& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    // The path is used as given, with no search on PATH, and argv must hold at least one entry.
    if (::posix_spawn(&pid_, argv[0].c_str(), nullptr, nullptr, arguments.data(), envp.data()) != 0) pid_ = -1;
}

RunningProgram::~RunningProgram() { stop(); }

void RunningProgram::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Forgetting the reaped id makes a second call harmless and avoids killing a later process
    // that got the same number.
    pid_ = -1;
}

int RunningProgram::wait() {
    // No time limit: a child that never ends blocks the test here.
    if (pid_ <= 0) return -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last look, for a condition that came true during the final sleep.
    return condition();
}

bool watchesWithInotify(pid_t pid) {
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    const auto descriptors = listDirectory(folder);
    if (!descriptors) return false;
    for (const auto& name : descriptors.value()) {
        // readlink writes no terminator; the zeroed buffer and the spare byte supply it.
        char target[256] = {};
        const ssize_t length = ::readlink((folder + "/" + name).c_str(), target, sizeof target - 1);
        if (length > 0 && std::strstr(target, "inotify") != nullptr) return true;
    }
    return false;
}

void writeExecutable(const std::string& path, const std::string& contents) {
    // The unnamed stream closes at the end of this statement, so the script is complete and no
    // longer open for writing when it is run.
    std::ofstream(path) << contents;
    ::chmod(path.c_str(), 0755);
}

}  // namespace corvanta
