#pragma once

#include <functional>

#include "app/model/Subscription.h"

namespace corvanta {

// Tells when a volume was mounted or unmounted. Observers are called on the main thread.
class VolumeEvents {
public:
    virtual ~VolumeEvents() = default;

    // Calls `onChange` after each mount or unmount until the subscription ends.
    [[nodiscard]] virtual Subscription subscribe(std::function<void()> onChange) = 0;
};

}  // namespace corvanta
