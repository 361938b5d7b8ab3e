/*
 * Wires the agent together and runs its event loop. The watcher reports a new bundle in ~/.Trash,
 * the handler decides about it, and an accepted offer goes to the opener as a URL. These objects
 * live on the stack and the later ones hold references to the earlier ones, so they are declared
 * in the order opener, handler, watcher and are destroyed in reverse after exec() returns.
 */
#include "agents/sentinel/SentinelAgent.h"

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>

#include <cstdlib>

#include "agents/sentinel/MainApplicationProbe.h"
#include "agents/sentinel/SessionURLOpener.h"
#include "agents/sentinel/TrashAgentWatcher.h"
#include "agents/sentinel/TrashOfferHandler.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/logging/Logger.h"
#include "platform/workspace/DesktopSession.h"
#include "shared/EnclosingAppBundle.h"
#include "shared/Identifiers.h"

namespace corvanta {
namespace {

std::string ownExecutablePath(const char* firstArgument) {
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // readlink writes no terminating zero, so the string is built from the returned length. When
    // the link cannot be read, the first argument is used, or an empty string without one.
    if (length > 0) return std::string(buffer, static_cast<std::size_t>(length));
    return firstArgument ? firstArgument : "";
}

}  // namespace

int runSentinelAgent(int argc, char** argv, const std::string& processRoot) {
    // Each opened URL leaves a detached child behind; nobody waits for them.
    ::signal(SIGCHLD, SIG_IGN);
    // Created before the opener and the watcher, whose timers and queued calls are delivered by
    // this application's event loop.
    QCoreApplication application(argc, argv);
    SyslogLogger logger{std::string(cvSentinelIdentifier)};
    const auto note = [&logger](const std::string& line) { logger.log("agent", line); };

    const std::string mainAppBundleID(cvAppBundleIdentifier);
    const uid_t user = ::getuid();
    // Captures copies, so the handler and the watcher can each keep the function without depending
    // on these locals.
    const std::function<bool()> applicationRuns = [mainAppBundleID, user, processRoot] {
        return mainApplicationRuns(mainAppBundleID, user, processRoot);
    };
    // The environment is passed as a function instead of a value read once at start, so a later
    // attempt can find a display that was announced in the meantime.
    SessionURLOpener opener(
        [](const std::string& url) {
            return DesktopSession::openURLInSession(url, [] {
                const char* searchPath = std::getenv("PATH");
                return DesktopSession::userManagerEnvironment(searchPath ? searchPath : "");
            });
        },
        note);
    const TrashOfferHandler handler({.store = SentinelSharedStore(),
                                     .ownBundlePath = enclosingAppBundlePath(ownExecutablePath(argc > 0 ? argv[0] : nullptr)),
                                     .mainApplicationRuns = applicationRuns,
                                     .now = [] { return Date::clock::now(); },
                                     .openURL = [&opener](const std::string& url) { opener.open(url); }});
    TrashAgentWatcher watcher(
        FileURL::directory(homeFolder() + "/.Trash"), applicationRuns,
        [&handler](const FileURL& bundle) { handler.handleNewTrashApp(bundle); }, note);
    // Without any watch the agent stays idle (noted); its job keeps it alive.
    watcher.start();
    return QCoreApplication::exec();
}

}  // namespace corvanta
