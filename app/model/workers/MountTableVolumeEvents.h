#pragma once

#include <memory>

#include "app/model/Executor.h"
#include "app/model/workers/VolumeEvents.h"

namespace corvanta {

// Volume events from this process's mount table, delivered on the main thread through the
// executor. Without a readable mount table a subscription never fires.
class MountTableVolumeEvents final : public VolumeEvents {
public:
    explicit MountTableVolumeEvents(std::shared_ptr<Executor> executor) : executor_(std::move(executor)) {}

    Subscription subscribe(std::function<void()> onChange) override;

private:
    std::shared_ptr<Executor> executor_;
};

}  // namespace corvanta
