#pragma once

#include <chrono>
#include <memory>

#include "platform/foundation/UserDefaults.h"

namespace corvanta {

// The headless weekly leftover check that the login item's timer starts: no window and no GUI
// application object. A click on a notification reaches only the process that posted it, so after
// posting one it waits, for at most `clickWait`, for the click or the notification's closing; a
// click opens the application at Possible Orphans through a hand-off request, within the
// graphical session that the user's service manager knows of (tried `displayTries` times in all,
// `displayRetryInterval` apart, while it knows of none yet).
struct LeftoverCheckProcess {
    static constexpr std::chrono::minutes clickWait{10};
    static constexpr std::chrono::seconds displayRetryInterval{5};
    static constexpr int displayTries = 24;

    // Runs one check, logs "scheduled check: <result>" and ends the process with status 0 whatever
    // happened. `defaults` holds the switch.
    [[noreturn]] static void runAndExit(int argc, char** argv, std::shared_ptr<const UserDefaults> defaults);
};

}  // namespace corvanta
