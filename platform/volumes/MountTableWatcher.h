#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/foundation/UniqueFd.h"

namespace corvanta {

// Notices mounts and unmounts: calls `onChange` on a thread of its own after each change of a
// mount table ("/proc/self/mountinfo" by default), until it is destroyed. Destruction stops the
// thread and waits for it, so `onChange` is never called afterwards.
class MountTableWatcher {
public:
    // Nothing when the table or the stop signal cannot be opened.
    static std::unique_ptr<MountTableWatcher> start(std::function<void()> onChange,
                                                    const std::string& tablePath = "/proc/self/mountinfo");
    ~MountTableWatcher();
    MountTableWatcher(const MountTableWatcher&) = delete;
    MountTableWatcher& operator=(const MountTableWatcher&) = delete;

private:
    MountTableWatcher(UniqueFd table, UniqueFd stopSignal, std::function<void()> onChange);
    void watch();

    UniqueFd table_;
    UniqueFd stopSignal_;
    std::function<void()> onChange_;
    std::thread thread_;
};

}  // namespace corvanta
