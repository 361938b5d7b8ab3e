#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/foundation/UniqueFd.h"

namespace corvanta {

// Notices entries appearing in, leaving or being renamed within one folder: calls `onChange` on a
// thread of its own after each batch of such events, until it is destroyed. Destruction stops the
// thread and waits for it, so `onChange` is never called afterwards.
class DirectoryChangeWatcher {
public:
    // Nothing when the folder cannot be watched.
    static std::unique_ptr<DirectoryChangeWatcher> start(const std::string& folderPath, std::function<void()> onChange);
    ~DirectoryChangeWatcher();
    DirectoryChangeWatcher(const DirectoryChangeWatcher&) = delete;
    DirectoryChangeWatcher& operator=(const DirectoryChangeWatcher&) = delete;

private:
    DirectoryChangeWatcher(UniqueFd events, UniqueFd stopSignal, std::function<void()> onChange);
    void watch();

    UniqueFd events_;
    UniqueFd stopSignal_;
    std::function<void()> onChange_;
    std::thread thread_;
};

}  // namespace corvanta
