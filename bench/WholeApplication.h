#pragma once

#include <QApplication>
#include <QEvent>
#include <QWindow>

#include <memory>

#include "app/shell/CorvantaApp.h"
#include "app/views/root/RootText.h"
#include "app/views/root/RootView.h"
#include "app/views/sidebar/SidebarView.h"
#include "bench/EventWait.h"
#include "platform/foundation/UserDefaults.h"
#include "shared/Identifiers.h"
#include "tests/app/kit/PaintCounter.h"
#include "testing/CapturingLogger.h"

namespace corvanta {

// The whole application as a launch builds it, over the home in $HOME: its stored defaults, its
// model with the real discovery, Trash scan and executor, and its window, shown. The
// single-instance socket and the launcher are left out. Needs a QApplication; main thread only.
class WholeApplication {
public:
    // Stores in the preferences of the home in $HOME that its user has been through onboarding.
    static void markOnboarded() {
        PlistFileUserDefaults(PlistFileUserDefaults::preferencesPath(cvAppBundleIdentifier)).setBool(AppModel::onboardedKey, true);
    }

    WholeApplication()
        : defaults_(std::make_shared<PlistFileUserDefaults>(PlistFileUserDefaults::preferencesPath(cvAppBundleIdentifier))),
          application_(std::make_unique<CorvantaApp>(defaults_, logger_)) {
        application_->start();
    }

    CorvantaApp& application() { return *application_; }
    AppModel& model() { return application_->model(); }
    RootView& root() { return *qobject_cast<RootView*>(application_->window().contentView()); }
    SidebarView& sidebar() { return root().sidebar(); }

    // Handles events, sleeping between them, until the window is on screen, the model has no work left
    // and the sidebar lists what it discovered; false when that does not come within a minute.
    bool waitUntilIdle() {
        return waitUntil(
            [&] {
                const QWindow* window = application_->window().windowHandle();
                return window && window->isExposed() && !model().isWorking() &&
                       sidebar().rows().applications().size() == model().applications().size();
            },
            std::chrono::minutes(1));
    }

private:
    std::shared_ptr<PlistFileUserDefaults> defaults_;
    CapturingLogger logger_;  // declared before the application, which logs to it
    std::unique_ptr<CorvantaApp> application_;
};

}  // namespace corvanta
