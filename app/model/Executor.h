#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

namespace corvanta {

// How urgent a piece of background work is.
enum class TaskPriority { userInitiated, utility, unspecified };

// Where the model's work runs. The model and its callbacks live on the main thread; slow work runs
// detached on a background thread and receives copies of values, never the model. Every method may
// be called from the main thread; `post` also from any other thread. An executor outlives every
// piece of work given to it.
class Executor {
public:
    virtual ~Executor() = default;

    // Runs `work` on the main thread after the current main-thread work has returned.
    virtual void post(std::function<void()> work) = 0;
    // Runs `work` on the main thread once `delay` has passed.
    virtual void postAfter(std::chrono::nanoseconds delay, std::function<void()> work) = 0;
    // Runs `work` on a background thread.
    virtual void detach(TaskPriority priority, std::function<void()> work) = 0;

    // Runs `work` on a background thread, then hands its value to `thenOnMain` on the main thread.
    // `work` must touch only what it holds by value.
    template <typename Work, typename Then>
    void runDetached(TaskPriority priority, Work work, Then thenOnMain) {
        detach(priority, [this, work = std::move(work), thenOnMain = std::move(thenOnMain)]() mutable {
            auto value = std::make_shared<decltype(work())>(work());
            post([value, thenOnMain = std::move(thenOnMain)]() mutable { thenOnMain(std::move(*value)); });
        });
    }
};

}  // namespace corvanta
