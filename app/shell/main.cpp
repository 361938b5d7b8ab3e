#include <unistd.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <memory>

#include "app/shell/CorvantaApp.h"
#include "app/shell/CorvantaLauncher.h"
#include "app/shell/LaunchRequests.h"
#include "app/shell/LeftoverCheckProcess.h"
#include "app/services/SingleInstance.h"
#include "platform/xpc/Frame.h"
#include "shared/Identifiers.h"

extern char** environ;

namespace corvanta {
namespace {

std::string currentFolder() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string("/");
}

int runApplication(int argc, char** argv, std::shared_ptr<UserDefaults> defaults) {
    const auto requests = launchRequests(std::vector<std::string>(argv, argv + argc), currentFolder());
    // Handed over in several messages when they are many; a single one too large is refused whole.
    if (!SingleInstance::messages(requests)) {
        std::fprintf(stderr, "Corvanta: a request is larger than %zu bytes; nothing was opened\n", maxFrameBytes);
        return 2;
    }
    // A launch that can neither hand off nor become the instance ends: two models on one home would
    // each write its records from its own memory.
    const auto location = SingleInstance::locate(SingleInstance::Places::ofThisProcess());
    if (!location) {
        std::fprintf(stderr, "%s\n", SingleInstance::describe(location.error()).c_str());
        return 1;
    }
    auto claimed = SingleInstance::claim(location.value(), requests,
                                         std::chrono::steady_clock::now() + SingleInstance::handOffWait);
    if (!claimed) {
        std::fprintf(stderr, "%s\n", SingleInstance::describeClaimFailure(claimed.error()).c_str());
        return 1;
    }
    if (std::holds_alternative<SingleInstance::HandedOff>(claimed.value())) return 0;

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvanta"));
    QApplication::setOrganizationDomain(QStringLiteral("dwo.software"));
    QApplication::setDesktopFileName(QStringLiteral("com.dwo.corvanta"));
    SyslogLogger logger{std::string(cvAppBundleIdentifier)};
    CorvantaApp corvanta(defaults, logger);
    InstanceListener listener(std::move(std::get<SingleInstance::Listening>(claimed.value())),
                              [&corvanta](const std::vector<std::string>& received) { corvanta.handleRequests(received); });
    corvanta.start();
    if (!requests.empty()) corvanta.handleRequests(requests);
    return QApplication::exec();
}

}  // namespace
}  // namespace corvanta

int main(int argc, char** argv) {
    using namespace corvanta;
    auto defaults = std::make_shared<PlistFileUserDefaults>(PlistFileUserDefaults::preferencesPath(cvAppBundleIdentifier));
    return CorvantaLauncher::launch(std::vector<std::string>(argv, argv + argc), CorvantaLauncher::environmentOf(environ),
                                    *defaults, {[&] { LeftoverCheckProcess::runAndExit(argc, argv, defaults); },
                                                [&] { return runApplication(argc, argv, defaults); }});
}
