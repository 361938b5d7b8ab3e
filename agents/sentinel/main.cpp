#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>


#include "agents/sentinel/MainApplicationProbe.h"
#include "agents/sentinel/TrashAgentWatcher.h"
#include "agents/sentinel/TrashOfferHandler.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/workspace/URLOpener.h"
#include "shared/EnclosingAppBundle.h"
#include "shared/Identifiers.h"

namespace corvanta {
namespace {

std::string ownExecutablePath(const char* firstArgument) {
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length > 0) return std::string(buffer, static_cast<std::size_t>(length));
    return firstArgument ? firstArgument : "";
}

}  // namespace
}  // namespace corvanta

// The Trash sentinel login agent: hands applications trashed while Corvanta is closed to it.
int main(int argc, char** argv) {
    using namespace corvanta;
    // Each opened URL leaves a detached child behind; nobody waits for them.
    ::signal(SIGCHLD, SIG_IGN);
    QCoreApplication application(argc, argv);

    const std::string mainAppBundleID(cvAppBundleIdentifier);
    const uid_t user = ::getuid();
    const std::function<bool()> applicationRuns = [mainAppBundleID, user] { return mainApplicationRuns(mainAppBundleID, user); };
    const TrashOfferHandler handler({.store = SentinelSharedStore(),
                                     .ownBundlePath = enclosingAppBundlePath(ownExecutablePath(argc > 0 ? argv[0] : nullptr)),
                                     .mainApplicationRuns = applicationRuns,
                                     .now = [] { return Date::clock::now(); },
                                     .openURL = [](const std::string& url) { (void)openURLWithDesktop(url); }});
    TrashAgentWatcher watcher(FileURL::directory(homeFolder() + "/.Trash"), applicationRuns,
                              [&handler](const FileURL& bundle) { handler.handleNewTrashApp(bundle); });
    // Without a Trash to watch the agent stays idle; its job keeps it alive.
    watcher.start();
    return QCoreApplication::exec();
}
