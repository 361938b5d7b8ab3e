/*
 * Starts the updater lazily: the flag keeps later checks from starting it again.
 */
#include "app/shell/AppUpdaterController.h"

namespace corvanta {

void AppUpdaterController::checkForUpdates() {
    if (!didStartUpdater_) {
        updater_->startUpdater();
        didStartUpdater_ = true;
    }
    updater_->checkForUpdates();
}

}  // namespace corvanta
