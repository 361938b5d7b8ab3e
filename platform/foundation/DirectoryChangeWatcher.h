#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/foundation/UniqueFd.h"

namespace corvanta {

// Notices entries appearing in, leaving or being renamed within one folder, whether or not the folder
// exists yet: it watches the parent folder for the folder's creation and watches the folder again
// whenever it is deleted, moved away or replaced. Calls `onChange` on a thread of its own after each
// batch of such events, and when the folder appears (again); never for the first look at start.
// A watch that cannot be set up is noted through `note` and tried again every `retryInterval`.
// Destruction stops the thread and waits for it, so neither function is called afterwards.
class DirectoryChangeWatcher {
public:
    using Note = std::function<void(const std::string& line)>;
    static constexpr std::chrono::seconds retryInterval{5};

    // Nothing only when no thread can be made to watch with (noted).
    static std::unique_ptr<DirectoryChangeWatcher> start(const std::string& folderPath, std::function<void()> onChange,
                                                         Note note);
    ~DirectoryChangeWatcher();
    DirectoryChangeWatcher(const DirectoryChangeWatcher&) = delete;
    DirectoryChangeWatcher& operator=(const DirectoryChangeWatcher&) = delete;

private:
    DirectoryChangeWatcher(std::string folderPath, UniqueFd stopSignal, std::function<void()> onChange, Note note);
    // Sets up whatever watch is missing; true when nothing is left to retry. `appeared` is set when
    // the folder's watch was set up afresh.
    bool arm(bool& appeared);
    // Reads one batch of events; true when the folder's contents may have changed.
    bool readEvents();
    void dropFolderWatch();
    void fail(const std::string& what, int code);
    void watch();

    std::string folderPath_;
    std::string parentPath_;
    std::string folderName_;
    UniqueFd events_;
    UniqueFd stopSignal_;
    std::function<void()> onChange_;
    Note note_;
    int parentWatch_ = -1;
    int folderWatch_ = -1;
    bool armed_ = false;
    std::optional<std::string> lastFailure_;  // noted once until it changes or clears
    std::thread thread_;
};

}  // namespace corvanta
