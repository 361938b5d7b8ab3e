#include "app/model/ChangeAnnouncer.h"

#include <vector>

namespace corvanta {

Subscription ChangeAnnouncer::subscribe(Observer observer) {
    const auto id = observers_->nextID++;
    observers_->byID.emplace(id, std::move(observer));
    return Subscription([weak = std::weak_ptr<Observers>(observers_), id] {
        if (auto observers = weak.lock()) observers->byID.erase(id);
    });
}

void ChangeAnnouncer::announce() const {
    std::vector<std::uint64_t> ids;
    for (const auto& [id, observer] : observers_->byID) ids.push_back(id);
    // Holds the list, so an observer may drop the announcer's owner while it runs.
    const auto observers = observers_;
    for (auto id : ids) {
        auto found = observers->byID.find(id);
        if (found == observers->byID.end()) continue;
        auto observer = found->second;
        observer();
    }
}

}  // namespace corvanta
