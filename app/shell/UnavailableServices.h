#pragma once

#include "app/model/LeftoverCheckNotifying.h"

namespace corvanta {

// The weekly check's notifications until the desktop notifier is part of this build: nothing can
// be posted, as on a system without a notification server.
class UnavailableLeftoverCheckNotifier final : public LeftoverCheckNotifying {
public:
    void canNotify(Answer answer) override { answer(false); }
    void post(const LeftoverCheckNotificationText&, Answer answer) override { answer(false); }
    void requestPermission(Answer answer) override { answer(false); }
};

}  // namespace corvanta
