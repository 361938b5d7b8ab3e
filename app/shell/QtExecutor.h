#pragma once

#include <QObject>
#include <QThreadPool>

#include "app/model/Executor.h"

namespace corvanta {

// The application's executor: main-thread work runs on the Qt event loop of the thread that made
// the executor, detached work on a thread pool of its own. Destroying it waits for running
// detached work and drops main-thread work that has not run yet.
class QtExecutor final : public Executor {
public:
    QtExecutor();
    ~QtExecutor() override;

    void post(std::function<void()> work) override;
    void postAfter(std::chrono::nanoseconds delay, std::function<void()> work) override;
    void detach(TaskPriority priority, std::function<void()> work) override;

private:
    QObject mainContext_;
    QThreadPool pool_;
};

}  // namespace corvanta
