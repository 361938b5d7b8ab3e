#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/model/Executor.h"
#include "app/model/workers/TrashWatching.h"
#include "platform/foundation/Date.h"

namespace corvanta {

class DirectoryChangeWatcher;

// Watches a Trash folder for application bundles that newly land in it, from before the folder
// exists and across its deletion and re-creation. A burst of changes leads to one look after a
// quiet period, timed on the executor's main thread; the look itself runs in the background and
// reports from there. A watch that cannot be set up is noted through `note` and tried again.
class TrashSentinel final : public TrashWatching {
public:
    static constexpr std::chrono::milliseconds quietPeriod{400};

    TrashSentinel(FileURL trashURL, Report onNewApp, std::shared_ptr<Executor> executor, std::function<Date()> now,
                  std::function<void(const std::string& line)> note);
    ~TrashSentinel() override;
    TrashSentinel(const TrashSentinel&) = delete;
    TrashSentinel& operator=(const TrashSentinel&) = delete;

    void start() override;
    void stop() override;

private:
    struct State;

    std::shared_ptr<State> state_;
    std::unique_ptr<DirectoryChangeWatcher> changes_;
};

}  // namespace corvanta
