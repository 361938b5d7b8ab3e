/*
 * Starts the program and hands CorvantaLauncher two ways to go on: the leftover check or the
 * interactive application. The interactive path turns the arguments into requests, then either
 * passes them to a running instance and ends, or becomes the instance and enters the event loop.
 * Failures before that point go through refuse, which reports them and gives the exit status.
 */
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "app/shell/CorvantaApp.h"
#include "app/shell/CorvantaLauncher.h"
#include "app/shell/LaunchRefusal.h"
#include "app/shell/LaunchRequests.h"
#include "app/shell/LeftoverCheckProcess.h"
#include "app/services/SingleInstance.h"
#include "platform/xpc/Frame.h"
#include "shared/Identifiers.h"

extern char** environ;

namespace corvanta {
namespace {

// Falls back to the root folder when getcwd fails, for example because the folder was deleted or
// its path does not fit the buffer.
std::string currentFolder() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string("/");
}

// The reason goes to stderr in every case, and to a dialog when dialogFor returns one. The dialog
// needs a QApplication of its own; this works because runApplication refuses just before it
// creates its own.
int refuse(int argc, char** argv, const std::string& reason, int status) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    if (const auto dialog = LaunchRefusal::dialogFor(reason, CorvantaLauncher::environmentOf(environ))) {
        QApplication application(argc, argv);
        QMessageBox box(QMessageBox::Critical, QString::fromStdString(dialog->title),
                        QString::fromStdString(dialog->text), QMessageBox::Ok);
        // Keeps markup characters in the reason from being read as rich text.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
    return status;
}

int runApplication(int argc, char** argv, std::shared_ptr<UserDefaults> defaults) {
    // Read before QApplication exists, since Qt removes the options it recognises from argv.
    const auto requests = launchRequests(std::vector<std::string>(argv, argv + argc), currentFolder());
    // Handed over in several messages when they are many; a single one too large is refused whole.
    if (!SingleInstance::messages(requests))
        return refuse(argc, argv,
                      "Corvanta: a request is larger than " + std::to_string(maxFrameBytes) +
                          " bytes; nothing was opened",
                      2);
    // A launch that can neither hand off nor become the instance ends: two models on one home would
    // each write its records from its own memory.
    const auto location = SingleInstance::locate(SingleInstance::Places::ofThisProcess());
    if (!location) return refuse(argc, argv, SingleInstance::describe(location.error()), 1);
    auto claimed = SingleInstance::claim(location.value(), requests,
                                         std::chrono::steady_clock::now() + SingleInstance::handOffWait);
    if (!claimed) return refuse(argc, argv, SingleInstance::describeClaimFailure(claimed.error()), 1);
    // The running instance has the requests, so this launch ends with success before any Qt object
    // is made.
    if (std::holds_alternative<SingleInstance::HandedOff>(claimed.value())) return 0;

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvanta"));
    QApplication::setOrganizationDomain(QStringLiteral("dwo.software"));
    QApplication::setDesktopFileName(QStringLiteral("com.dwo.corvanta"));
    SyslogLogger logger{std::string(cvAppBundleIdentifier)};
    CorvantaApp corvanta(defaults, logger);
    // The callback holds corvanta by reference; declared after it, the listener is destroyed
    // first.
    InstanceListener listener(std::move(std::get<SingleInstance::Listening>(claimed.value())),
                              [&corvanta](const std::vector<std::string>& received) { corvanta.handleRequests(received); });
    corvanta.start();
    // The first launch's own requests take the same route as those received from later launches.
    if (!requests.empty()) corvanta.handleRequests(requests);
    return QApplication::exec();
}

}  // namespace
}  // namespace corvanta

int main(int argc, char** argv) {
    using namespace corvanta;
    // One shared object serves the launcher and both paths.
    auto defaults = std::make_shared<PlistFileUserDefaults>(PlistFileUserDefaults::preferencesPath(cvAppBundleIdentifier));
    return CorvantaLauncher::launch(std::vector<std::string>(argv, argv + argc), CorvantaLauncher::environmentOf(environ),
                                    *defaults, {[&] { LeftoverCheckProcess::runAndExit(argc, argv, defaults); },
                                                [&] { return runApplication(argc, argv, defaults); }});
}
