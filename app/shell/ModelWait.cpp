/*
 * Polls for the model without blocking: each look either runs the work and ends, or posts the next
 * look, which keeps the shared state alive.
 */
#include "app/shell/ModelWait.h"

#include <memory>

namespace corvanta {
namespace {

struct Wait {
    // Held by reference, so the executor must outlive the last look.
    Executor& executor;
    std::function<AppModel*()> lookUp;
    std::function<void(AppModel&)> work;
};

void look(const std::shared_ptr<Wait>& wait, int looksLeft) {
    if (AppModel* model = wait->lookUp()) {
        wait->work(*model);
        return;
    }
    // The look just made counts too: 60 looks are 59 pauses, about 2.95 seconds.
    if (looksLeft <= 1) return;
    wait->executor.postAfter(ModelWait::interval, [wait, looksLeft] { look(wait, looksLeft - 1); });
}

}  // namespace

void ModelWait::whenModelReady(Executor& executor, std::function<AppModel*()> lookUp,
                               std::function<void(AppModel&)> work) {
    auto wait = std::make_shared<Wait>(Wait{executor, std::move(lookUp), std::move(work)});
    executor.post([wait] { look(wait, looks); });
}

}  // namespace corvanta
