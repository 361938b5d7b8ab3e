#include "app/model/workers/MountTableVolumeEvents.h"

#include "platform/volumes/MountTableWatcher.h"

namespace corvanta {

Subscription MountTableVolumeEvents::subscribe(std::function<void()> onChange) {
    // Deliveries already posted when the subscription ends find the token gone and do nothing.
    auto subscribed = std::make_shared<const bool>(true);
    std::shared_ptr<MountTableWatcher> watcher = MountTableWatcher::start(
        [executor = executor_, alive = std::weak_ptr<const bool>(subscribed), onChange = std::move(onChange)] {
            executor->post([alive, onChange] {
                if (alive.lock()) onChange();
            });
        });
    return Subscription([watcher = std::move(watcher), subscribed = std::move(subscribed)]() mutable {
        watcher.reset();
        subscribed.reset();
    });
}

}  // namespace corvanta
