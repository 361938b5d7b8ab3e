#include "app/shell/QtExecutor.h"

#include <QMetaObject>
#include <QTimer>

namespace corvanta {
namespace {

int poolPriority(TaskPriority priority) {
    switch (priority) {
        case TaskPriority::userInitiated: return 2;
        case TaskPriority::unspecified: return 1;
        case TaskPriority::utility: break;
    }
    return 0;
}

}  // namespace

QtExecutor::QtExecutor() = default;

QtExecutor::~QtExecutor() {
    // Detached work posts back through this object, so it must end first.
    pool_.waitForDone();
}

void QtExecutor::post(std::function<void()> work) {
    QMetaObject::invokeMethod(&mainContext_, std::move(work), Qt::QueuedConnection);
}

void QtExecutor::postAfter(std::chrono::nanoseconds delay, std::function<void()> work) {
    // Rounds up, so work never runs before its delay has passed.
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(delay);
    QTimer::singleShot(milliseconds, &mainContext_, std::move(work));
}

void QtExecutor::detach(TaskPriority priority, std::function<void()> work) {
    pool_.start(std::move(work), poolPriority(priority));
}

}  // namespace corvanta
