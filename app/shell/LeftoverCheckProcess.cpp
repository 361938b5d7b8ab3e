/*
 * Runs one check inside a Qt event loop and ends through whichever callback comes first to a
 * finish. Any result other than a posted notification quits at once. After a posted one, the loop
 * stays up until a click, the closing or the timeout. A click on the Possible Orphans route hands
 * over to openPossibleOrphans, which then does the quitting itself, possibly after several timed
 * retries.
 */
#include "app/shell/LeftoverCheckProcess.h"

#include <QCoreApplication>
#include <QTimer>

#include <cerrno>
#include <cstdlib>

#include "app/model/workers/LeftoverCheckRunner.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/QtExecutor.h"
#include "app/services/SystemLeftoverCheckNotifier.h"
#include "kit/analysis/AppDiscoveryService.h"
#include "kit/history/HistoryStore.h"
#include "platform/foundation/ApplicationLocation.h"
#include "platform/workspace/DesktopSession.h"
#include "platform/logging/Logger.h"
#include "shared/Identifiers.h"

namespace corvanta {
namespace {

// Gives one identity per history record, in the store's order, without merging repeats.
std::vector<AppIdentity> removedIdentities() {
    const HistoryStore history;
    std::vector<AppIdentity> identities;
    for (const auto& record : history.records()) identities.push_back(record.identity);
    return identities;
}

// Opens the application at Possible Orphans within the graphical session, then ends the check.
// The service manager may not know the display yet; then it tries again a little later.
void openPossibleOrphans(int attempt = 1) {
    // The application must not take itself for the scheduled check again.
    ::unsetenv("XPC_SERVICE_NAME");
    const auto started = DesktopSession::startDetachedInSession(
        {ApplicationLocation::executablePath(), std::string(AppDelegate::possibleOrphansURL)}, [] {
            // getenv returns null for an unset variable, so an empty string is passed on in its
            // place.
            const char* searchPath = std::getenv("PATH");
            return DesktopSession::userManagerEnvironment(searchPath ? searchPath : "");
        });
    // Only ENXIO is retried; success and every other error fall through to quit. With 24 tries,
    // attempt 24 fails the `<` test, leaving at most 23 pauses of 5 seconds, 115 seconds of
    // waiting in all.
    if (!started && started.error().code == ENXIO && attempt < LeftoverCheckProcess::displayTries) {
        QTimer::singleShot(LeftoverCheckProcess::displayRetryInterval, [attempt] { openPossibleOrphans(attempt + 1); });
        return;
    }
    QCoreApplication::quit();
}

// Everything the check made is gone when this returns.
void runCheck(int argc, char** argv, std::shared_ptr<const UserDefaults> defaults) {
    // Created before the timers and the loop that need it. Being the first local, it is also
    // destroyed after the logger, executor and notifier handles below.
    QCoreApplication application(argc, argv);
    SyslogLogger logger{std::string(cvAppBundleIdentifier)};
    auto executor = std::make_shared<QtExecutor>();
    auto notifier = std::make_shared<SystemLeftoverCheckNotifier>(LastNotificationStore());
    // Shared by both notifier callbacks by reference; it stays in scope while exec() runs.
    bool opening = false;
    notifier->onClick = [&opening](const PlistValue::Dictionary& userInfo) {
        // A click that carries another route ends the process without opening anything.
        if (!LeftoverCheckRunner::isPossibleOrphansRoute(userInfo)) return QCoreApplication::quit();
        // Set before the opening starts, so that a closing reported from then on finds it true and
        // does not stop the loop while a retry is pending.
        opening = true;
        openPossibleOrphans();
    };
    // A click also closes the notification; the opening then decides when the check ends.
    notifier->onEnded = [&opening] {
        if (!opening) QCoreApplication::quit();
    };

    LeftoverCheckRunner::Inputs inputs{
        .now = std::chrono::system_clock::now(),
        .defaults = std::move(defaults),
        .removedIdentities = removedIdentities(),
        .notifier = notifier,
        .discover =
            [] {
                return AppDiscoveryService()
                    .includingOwnBundle(ApplicationLocation::bundlePath(ApplicationLocation::executablePath()))
                    .discover();
            },
    };
    // The zero timer delays the check until exec() is running. quit() has no effect before that,
    // so a result delivered immediately would otherwise leave the loop running with nothing to end
    // it. The captures by reference hold because exec() keeps this frame alive.
    QTimer::singleShot(0, &application, [&] {
        LeftoverCheckRunner::runIfDue(std::move(inputs), *executor, [&](LeftoverCheckRunner::Result result) {
            logger.log("leftover-check", "scheduled check: " + toString(result));
            if (result.kind != LeftoverCheckRunner::Result::Kind::notified) {
                QCoreApplication::quit();
                return;
            }
            // Bounds the wait when neither a click nor a closing is ever reported.
            QTimer::singleShot(LeftoverCheckProcess::clickWait, &application, &QCoreApplication::quit);
        });
    });
    QCoreApplication::exec();
}

}  // namespace

void LeftoverCheckProcess::runAndExit(int argc, char** argv, std::shared_ptr<const UserDefaults> defaults) {
    runCheck(argc, argv, std::move(defaults));
    // std::exit does not destroy the locals of functions still on the stack, which is why the work
    // sits in runCheck and has returned by now.
    std::exit(0);
}

}  // namespace corvanta
