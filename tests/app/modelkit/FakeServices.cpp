/*
 * Records each batch before anything else, then announces it through `started` if `runsIn` gives a
 * stamp, then answers it; volume changes reach observers only through `fire`.
 */
#include "tests/app/modelkit/FakeServices.h"

namespace corvanta {

std::vector<TrashOperation> FakeAdminMover::moveToTrash(const std::vector<FileURL>& urls, const BatchStarted& started) {
    batches.push_back(urls);
    if (runsIn && started) {
        if (const auto stamp = runsIn()) started(*stamp);
    }
    if (answer) return answer(urls);
    std::vector<TrashOperation> operations;
    for (const auto& url : urls) {
        TrashOperation operation;
        operation.id = "FAKE-" + std::to_string(operations.size());
        operation.originalURL = url;
        operation.trashedURL = FileURL{"/fake/.Trash/" + url.lastPathComponent(), url.isDirectory};
        operation.succeeded = true;
        operations.push_back(std::move(operation));
    }
    return operations;
}

Subscription ManualVolumeEvents::subscribe(std::function<void()> onChange) {
    const int id = nextID_++;
    observers_.emplace(id, std::move(onChange));
    // The closure holds `this`, so these events must still exist when it runs.
    return Subscription([this, id] { observers_.erase(id); });
}

void ManualVolumeEvents::fire() {
    // Loops over a copy, because an observer may subscribe or unsubscribe while it is called.
    auto observers = observers_;
    for (auto& [id, observer] : observers) observer();
}

}  // namespace corvanta
