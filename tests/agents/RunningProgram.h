#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace corvanta {

// A program started for a test with extra environment variables, killed and reaped when dropped.
class RunningProgram {
public:
    RunningProgram(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }
    // Kills and reaps it now.
    void stop();
    // Waits for it to end by itself: its exit status, or -1 when it did not exit normally.
    int wait();

private:
    pid_t pid_ = -1;
};

// Polls `condition` until it holds or `timeout` passes; the last answer. The default holds on a
// loaded machine with few cores.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(60));

// Whether the process holds an inotify descriptor, i.e. its watch is set up.
bool watchesWithInotify(pid_t pid);

// Writes an executable file.
void writeExecutable(const std::string& path, const std::string& contents);

}  // namespace corvanta
