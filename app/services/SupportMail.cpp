/*
 * Carries a support request from the menu to the user's mail application. The model's state and
 * the stored environment become diagnostics, SupportContact turns these into text, and the body
 * goes to the clipboard before anything else is tried. An alert, shown from a later turn of the
 * event loop, then offers to open the mail link if a link and an application name were both found.
 * The opener runs on a pool thread and comes back to the main thread only to report a failure.
 */
#include "app/services/SupportMail.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>

#include <utility>

#include "platform/foundation/ApplicationLocation.h"
#include "platform/foundation/BundleReader.h"
#include "platform/foundation/FileIO.h"

namespace corvanta {

SupportMail::Environment SupportMail::Environment::current() {
    Environment environment;
    // Without a readable bundle both versions keep their "unknown" defaults; a bundle lacking one
    // key loses only that value.
    if (const auto bundle = BundleReader::read(ApplicationLocation::bundlePath(ApplicationLocation::executablePath()))) {
        environment.appVersion = bundle->string("CFBundleShortVersionString").value_or("unknown");
        environment.build = bundle->string("CFBundleVersion").value_or("unknown");
    }
    constexpr std::size_t maxOsReleaseBytes = 64 * 1024;
    const auto osRelease = readFile("/etc/os-release", maxOsReleaseBytes);
    // A failed read becomes empty text, for which the parser returns "Linux" and "unknown". The
    // returned pair owns its strings, so nothing refers to the file's text afterwards.
    auto [name, version] = SupportContact::platformNameAndVersion(osRelease.valueOr(std::string()));
    environment.osName = std::move(name);
    environment.osVersion = std::move(version);
    return environment;
}

SupportMail::SupportMail(SupportContact contact, Environment environment, std::shared_ptr<const CommandRunning> commands,
                         QWidget* window)
    : contact_(std::move(contact)), environment_(std::move(environment)), commands_(std::move(commands)), window_(window) {}

SupportContact::Diagnostics SupportMail::diagnostics(const AppModel& model, std::optional<bool> finderRightClick) const {
    const auto setup = model.passwordFreeSetup(model.helperReadiness());
    // Designated initializers must follow the order in which Diagnostics declares its fields.
    return {
        .appVersion = environment_.appVersion,
        .build = environment_.build,
        .edition = "Direct",
        .osName = environment_.osName,
        .osVersion = environment_.osVersion,
        .architecture = SupportContact::architecture(),
        .fullDiskAccess = model.fullDiskAccessGranted(),
        .finderRightClick = finderRightClick,
        .helper = model.helperReadiness(),
        .helperResponds = model.helperResponds(),
        .passwordFreeReady = setup.helper == HelperReadiness::ready && setup.helperResponds != false &&
                             setup.fullDiskAccess && !setup.reopenNeeded,
        .watchForLeftovers = model.sentinelEnabled(),
        .watchWhileClosed = model.agentEnabled(),
        .weeklyLeftoverCheck = model.leftoverCheckEnabled(),
        .leftoverCheckNotifications = model.leftoverCheckNotificationsAllowed(),
    };
}

void SupportMail::reportBug(const AppModel& model, std::optional<bool> finderRightClick) {
    const auto d = diagnostics(model, finderRightClick);
    present(SupportContact::bugReportSubject(d), SupportContact::bugReportBody(d), true, true);
}

void SupportMail::contactSupport(const AppModel& model, std::optional<bool> finderRightClick) {
    const auto d = diagnostics(model, finderRightClick);
    present(SupportContact::supportSubject(d), SupportContact::supportBody(d), false, true);
}

std::optional<std::string> SupportMail::mailAppName(const std::string& handlerOutput) {
    // With no newline, find returns npos and substr takes the whole output.
    std::string name = handlerOutput.substr(0, handlerOutput.find('\n'));
    while (!name.empty() && (name.back() == ' ' || name.back() == '\r' || name.back() == '\t')) name.pop_back();
    if (const auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    // Cuts only the last extension: "org.example.Mail.desktop" gives "org.example.Mail". A dot in
    // first place is kept, so the name cannot become empty here.
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    // Empty output means that no handler is set; the alert then offers no button to open one.
    if (name.empty()) return std::nullopt;
    return name;
}

void SupportMail::present(const std::string& subject, const std::string& body, bool isReport, bool withDetails) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(QString::fromStdString(body));

    const auto link = contact_.mailtoURL(subject, body);
    std::optional<std::string> mailApp;
    if (link) {
        // Asked before the alert is queued, because the answer decides both its wording and its
        // buttons. Without a link there is nothing to open, so the query is skipped.
        if (const auto output = commands_->run(xdgMimePath, {"query", "default", "x-scheme-handler/mailto"})) {
            mailApp = mailAppName(*output);
        }
    }
    // Lets the menu action return before the alert starts its own event loop. With window_ as
    // context, the call is dropped if the window is destroyed first. The lambda uses this object,
    // which must still exist when it runs.
    QTimer::singleShot(0, window_, [this, link, mailApp, isReport, withDetails] {
        showCopiedAlert(link, mailApp, isReport, withDetails);
    });
}

void SupportMail::showCopiedAlert(const std::optional<std::string>& link, const std::optional<std::string>& mailApp,
                                  bool isReport, bool withDetails) {
    QMessageBox alert(window_);
    alert.setObjectName(QStringLiteral("supportCopiedAlert"));
    alert.setWindowModality(Qt::WindowModal);
    alert.setText(isReport ? QStringLiteral("Your report is copied") : QStringLiteral("Your message is copied"));
    alert.setInformativeText(QString::fromStdString(contact_.copiedText(isReport, withDetails, mailApp)));
    // Stays null unless the button is added, so a non-null value below also proves that link holds
    // a value.
    QPushButton* open = nullptr;
    if (mailApp && link) {
        open = alert.addButton(QString::fromStdString("Open in " + *mailApp), QMessageBox::AcceptRole);
        open->setObjectName(QStringLiteral("supportOpenInMailApp"));
    }
    QPushButton* done = alert.addButton(QStringLiteral("Done"), QMessageBox::RejectRole);
    done->setObjectName(QStringLiteral("supportDone"));
    // Return opens the mail application when that is offered, while Escape chooses Done in either
    // case.
    alert.setDefaultButton(open != nullptr ? open : done);
    alert.setEscapeButton(done);
    alert.exec();
    // exec has returned by now, so the alert is closed before the link is opened.
    if (open != nullptr && alert.clickedButton() == open) openLink(*link);
}

void SupportMail::openLink(const std::string& link) {
    // The opener may wait for the mail application, so it runs off the main thread.
    QPointer<QWidget> window = window_;
    // It may still wait when the application quits: it holds the runner it uses.
    std::shared_ptr<const CommandRunning> commands = commands_;
    // Built now because contact_ belongs to this object, which the worker must not touch: its
    // lambda captures copies and not this.
    const std::string notOpened = contact_.mailAppDidNotOpenText();
    QThreadPool::globalInstance()->start([commands, link, window, notOpened] {
        // Status 0 counts as opened and ends silently; any other status leads to the alert.
        if (commands->runWithStatus(xdgOpenPath, {link}).status == 0) return;
        // Widgets may be used only on the main thread, so the alert is queued to qApp, which lives
        // there.
        QMetaObject::invokeMethod(
            qApp,
            [window, notOpened] {
                // The window may have been destroyed while the opener ran. The test belongs here,
                // on the thread that destroys widgets.
                if (window.isNull()) return;
                QMessageBox alert(window);
                alert.setObjectName(QStringLiteral("supportMailAppDidNotOpen"));
                alert.setWindowModality(Qt::WindowModal);
                alert.setText(QStringLiteral("The mail app did not open"));
                alert.setInformativeText(QString::fromStdString(notOpened));
                alert.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole)->setObjectName(QStringLiteral("supportOK"));
                alert.exec();
            },
            Qt::QueuedConnection);
    });
}

}  // namespace corvanta
