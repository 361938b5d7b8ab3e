#include "app/shell/CorvantaApp.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

#include "app/shell/AppDelegate.h"
#include "app/shell/HelpLinks.h"
#include "app/shell/LaunchRequests.h"
#include "platform/foundation/HomeFolder.h"

namespace corvanta {
namespace {

void addHelpLink(QMenu* menu, const QString& title, const char* objectName, const std::optional<QUrl>& url) {
    QAction* action = menu->addAction(title);
    action->setObjectName(QString::fromLatin1(objectName));
    action->setEnabled(url.has_value());
    if (url) QObject::connect(action, &QAction::triggered, menu, [link = *url] { QDesktopServices::openUrl(link); });
}

}  // namespace

CorvantaApp::CorvantaApp(UserDefaults& defaults, Logger& logger)
    : defaults_(defaults),
      logger_(logger),
      frame_(defaults, fit_),
      updater_(std::make_unique<PackageManagedUpdater>(
          [this](const std::string& text) { window_->statusBar()->showMessage(QString::fromStdString(text)); })),
      spaceRepair_(windowServer_, logger),
      window_(std::make_unique<MainWindow>()) {
    window_->setContentView(makeMainWindowPlaceholder(QString::fromStdString(homeFolder())));
    window_->setMinimumContentHeight(fit_.minContentHeight());
    connect(&fit_, &WindowFit::minContentHeightChanged, window_.get(), &MainWindow::setMinimumContentHeight);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) applicationBecameActive();
    });
    buildMenus();
}

CorvantaApp::~CorvantaApp() = default;

void CorvantaApp::start() {
    spaceRepair_.start();
    window_->show();
    QTimer::singleShot(0, this, [this] { runStartTask(); });
}

void CorvantaApp::buildMenus() {
    QMenu* application = window_->menuBar()->addMenu(QStringLiteral("Corvanta"));
    application->setObjectName(QStringLiteral("applicationMenu"));
    QAction* settings = application->addAction(QStringLiteral("Settings…"));
    settings->setObjectName(QStringLiteral("settingsCommand"));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    settings->setMenuRole(QAction::PreferencesRole);
    application->addSeparator();
    QAction* quit = application->addAction(QStringLiteral("Quit Corvanta"));
    quit->setObjectName(QStringLiteral("quitCommand"));
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, qApp, &QApplication::quit);

    QMenu* help = window_->menuBar()->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    addHelpLink(help, QStringLiteral("Corvanta Help"), "helpCorvantaHelp", HelpLinks::howItWorks());
    addHelpLink(help, QStringLiteral("Safety and Recovery"), "helpSafetyAndRecovery", HelpLinks::safety());
    help->addSeparator();
    addHelpLink(help, QStringLiteral("Corvanta Website"), "helpCorvantaWebsite", HelpLinks::website());
    QAction* support = help->addAction(QStringLiteral("Email Support…"));
    support->setObjectName(QStringLiteral("helpEmailSupport"));
}

void CorvantaApp::runStartTask() { frame_.adopt(window_.get(), window_->contentSlot()); }

void CorvantaApp::applicationBecameActive() {}

void CorvantaApp::handleRequests(const std::vector<std::string>& requests) {
    for (const auto& url : handoffURLs(requests)) openURL(url);
    const auto opened = openedPaths(requests);
    if (!opened.empty()) openDocuments(opened);
    // A later launch is the user asking for the application: bring it forward, as the platform
    // does for an opened URL or document.
    showMainWindow();
}

void CorvantaApp::openURL(const std::string& url) {
    const auto application = AppDelegate::applicationURL(url);
    if (!application) return;
    const bool preselect = AppDelegate::isSentinelSource(url, homeFolder() + "/.Trash");
    logger_.log("handoff", "review of " + application->path + (preselect ? " from the Trash agent" : ""));
}

void CorvantaApp::openDocuments(const std::vector<std::string>& paths) {
    const auto application = AppDelegate::firstApplication(paths);
    if (!application) return;
    logger_.log("handoff", "review of " + application->path);
}

void CorvantaApp::showMainWindow() {
    if (window_->isMinimized()) window_->showNormal();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

}  // namespace corvanta
