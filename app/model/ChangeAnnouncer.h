#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "app/model/Subscription.h"

namespace corvanta {

// Tells observers that something is about to change. Single-threaded (the main thread). An
// observer may subscribe or cancel while an announcement runs; one that cancels is not called
// again, one that subscribes is called from the next announcement on. A subscription may outlive
// the announcer.
class ChangeAnnouncer {
public:
    using Observer = std::function<void()>;

    ChangeAnnouncer() : observers_(std::make_shared<Observers>()) {}
    ChangeAnnouncer(const ChangeAnnouncer&) = delete;
    ChangeAnnouncer& operator=(const ChangeAnnouncer&) = delete;

    [[nodiscard]] Subscription subscribe(Observer observer);
    void announce() const;

private:
    struct Observers {
        std::uint64_t nextID = 0;
        std::map<std::uint64_t, Observer> byID;
    };
    std::shared_ptr<Observers> observers_;
};

}  // namespace corvanta
