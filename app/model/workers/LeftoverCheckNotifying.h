#pragma once

#include <functional>

#include "kit/leftover-check/LeftoverCheckPolicy.h"

namespace corvanta {

// The weekly leftover check's notifications. Each operation answers later, on the main thread.
class LeftoverCheckNotifying {
public:
    using Answer = std::function<void(bool)>;

    virtual ~LeftoverCheckNotifying() = default;

    // Whether notifications may be posted now.
    virtual void canNotify(Answer answer) = 0;
    // Whether the notification was handed to the system.
    virtual void post(const LeftoverCheckNotificationText& text, Answer answer) = 0;
    // Asks the user for permission to post alerts; whether it was granted.
    virtual void requestPermission(Answer answer) = 0;
};

}  // namespace corvanta
