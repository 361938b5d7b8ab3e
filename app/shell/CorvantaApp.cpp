/*
 * Assembles the running application and routes what reaches it. The constructor builds model,
 * window, updater and support mail, binds the actions of the views to them and fills the menus;
 * start() shows the window and leaves the first model work to the event loop. Later requests,
 * whether hand-off URLs, opened paths, the file-manager action or notification clicks, are
 * narrowed by AppDelegate or a route test before they reach the model. Those that wait for the
 * model go through whenModelReady().
 */
#include "app/shell/CorvantaApp.h"

#include "app/views/root/RootView.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenuBar>
#include <QTimer>

#include "app/shell/AppDelegate.h"
#include "app/services/FinderAddOnLinux.h"
#include "app/services/BuildSettings.h"
#include "app/services/HelpLinks.h"
#include "app/dialogs/ModelDialogFlows.h"
#include "app/shell/FinderRightClickFlows.h"
#include "app/shell/LaunchRequests.h"
#include "app/shell/ModelWait.h"
#include "app/shell/QuitShortcuts.h"
#include "app/services/ProtectedItemServices.h"
#include "app/services/SystemLeftoverCheckNotifier.h"
#include "kit/background-items/BackgroundServiceController.h"
#include "platform/foundation/HomeFolder.h"
#include "shared/Identifiers.h"
#include "shared/EnclosingAppBundle.h"

namespace corvanta {
namespace {

std::unique_ptr<AppModel> makeModel(std::shared_ptr<Executor> executor, std::shared_ptr<UserDefaults> defaults,
                                    std::shared_ptr<LeftoverCheckNotifying> notifier) {
    ModelEnvironment environment = ModelEnvironment::production(std::move(executor));
    environment.defaults = std::move(defaults);
    const CommandRunning& commands = *environment.commandRunner;

    AppModel::Dependencies dependencies{RemovalRunner{TrashService{}, BackgroundServiceController(commands)}};
    // The quit is posted with a zero timer, so the code that asks for it returns to the event loop
    // before the application ends.
    addProtectedItemServices(dependencies, environment, [] { QTimer::singleShot(0, qApp, &QApplication::quit); });
    dependencies.leftoverCheckNotifier = std::move(notifier);
    // Both delays are in nanoseconds: 0.75 seconds here and 20 seconds below.
    dependencies.settleNanoseconds = 750'000'000;
    dependencies.followUpNanoseconds = 20'000'000'000;
    return std::make_unique<AppModel>(std::move(dependencies), std::move(environment));
}

// Without an address the entry stays visible but disabled and unconnected. The menu is the
// connection's context, so the connection ends with it.
void addHelpLink(QMenu* menu, const QString& title, const char* objectName, const std::optional<QUrl>& url) {
    QAction* action = menu->addAction(title);
    action->setObjectName(QString::fromLatin1(objectName));
    action->setEnabled(url.has_value());
    if (url) QObject::connect(action, &QAction::triggered, menu, [link = *url] { QDesktopServices::openUrl(link); });
}

}  // namespace

// Members are initialised in the order the class declares them, not the order written here. The
// model needs the executor, defaults and notifier, the bridge needs the model, the frame needs the
// fit, and the support mail needs the window, so each must be declared after what it uses.
CorvantaApp::CorvantaApp(std::shared_ptr<UserDefaults> defaults, Logger& logger)
    : defaults_(std::move(defaults)),
      logger_(logger),
      executor_(std::make_shared<QtExecutor>()),
      notifier_(std::make_shared<SystemLeftoverCheckNotifier>(LastNotificationStore())),
      model_(makeModel(executor_, defaults_, notifier_)),
      bridge_(std::make_unique<ModelChangeBridge>(*model_)),
      frame_(*defaults_, fit_),
      updater_(std::make_unique<PackageManagedUpdater>(
          [this](const std::string& text) { model_->showStatus(text); })),
      spaceRepair_(windowServer_, logger),
      window_(std::make_unique<MainWindow>()),
      supportMail_(SupportContact{cvSupportAddress}, SupportMail::Environment::current(),
                   std::make_shared<CommandRunner>(), window_.get()) {
    // The model was given this same notifier, so a click on a notification it posts comes back
    // here.
    notifier_->onClick = [this](const PlistValue::Dictionary& userInfo) { notificationClicked(userInfo); };
    RootView::Flows flows;
    flows.sidebar.scanLeftovers = [this] { model_->scanLeftovers(); };
    flows.sidebar.showLeftoversStatus = [this] { model_->showLeftoversStatus(); };
    flows.sidebar.showHistoryStatus = [this] { model_->showHistoryStatus(); };
    flows.sidebar.showBulkStatus = [this] { model_->showBulkStatus(); };
    flows.sidebar.scanOrphans = [this] { model_->scanOrphans(); };
    flows.sidebar.showOrphanResults = [this] { model_->showOrphanResults(); };
    flows.sidebar.scanDevArtifacts = [this] { model_->scanDevArtifacts(); };
    flows.settings.finderRightClick = finderRightClickFlows(finderRightClick_);
    flows.settings.openLoginItems = [] { openSystemSettings(loginItemsSettingsURL); };
    // Copied from the settings flow, which must therefore be set first.
    flows.history.openLoginItemsSettings = flows.settings.openLoginItems;
    flows.settings.bundleIdentifier = std::string(cvAppBundleIdentifier);
    flows.settings.openURL = [](const std::string& url) {
        QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
    };
    flows.settings.checkForUpdates = [this] { updater_.checkForUpdates(); };
    flows.settings.reportBug = [this](std::optional<bool> finder) { supportMail_.reportBug(*model_, finder); };
    flows.settings.contactSupport = [this](std::optional<bool> finder) { supportMail_.contactSupport(*model_, finder); };
    // The flows are moved into the view here, so an action assigned to them after this line would
    // not reach it.
    window_->setContentView(new RootView(*model_, *bridge_, std::move(flows)));

    // The signal below reports only later changes, so the present height is handed over first.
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
    startFinderAddOn();
    window_->show();
    // The zero timer puts the start task on a later turn of the event loop, after the window has
    // been asked to show.
    QTimer::singleShot(0, this, [this] { runStartTask(); });
}

void CorvantaApp::buildMenus() {
    QMenu* application = window_->menuBar()->addMenu(QStringLiteral("Corvanta"));
    application->setObjectName(QStringLiteral("applicationMenu"));
    QAction* settings = application->addAction(QStringLiteral("Settings…"));
    settings->setObjectName(QStringLiteral("settingsCommand"));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // The role lets Qt move the entry to the application menu on macOS; elsewhere it stays where
    // it was added.
    settings->setMenuRole(QAction::PreferencesRole);
    connect(settings, &QAction::triggered, this, [this] { model_->openSettings(); });
    application->addSeparator();
    QAction* quit = application->addAction(QStringLiteral("Quit Corvanta"));
    quit->setObjectName(QStringLiteral("quitCommand"));
    quit->setShortcuts(quitShortcuts());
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
    connect(support, &QAction::triggered, this, [this] {
        // The mail is opened from the callback, because it takes the state of the file-manager
        // action, which is known only then.
        finderRightClick_.checkEnabled([this](std::optional<bool> enabled) { supportMail_.contactSupport(*model_, enabled); });
    });
}

void CorvantaApp::runStartTask() {
    model_->reconcileAgentRegistration();
    model_->reconcileLeftoverCheck();
    model_->refreshHelperReadiness();
    frame_.adopt(window_.get(), window_->contentSlot());
}

// Runs at every change to the active state, not once, so what is called here must bear repeating.
void CorvantaApp::applicationBecameActive() {
    model_->refreshHelperReadiness();
    model_->retryLeftoverCheckRegistrationIfNeeded();
}

void CorvantaApp::handleRequests(const std::vector<std::string>& requests) {
    // One launch may carry both kinds. URLs are handled first, then the remaining paths as one
    // list, and the window comes forward even when the list is empty.
    for (const auto& url : handoffURLs(requests)) openURL(url);
    const auto opened = openedPaths(requests);
    if (!opened.empty()) openDocuments(opened);
    // A later launch is the user asking for the application: it comes forward, as the platform
    // brings it forward for an opened URL or document.
    showMainWindow();
}

void CorvantaApp::openURL(const std::string& url) {
    // An application path takes precedence: a URL that names both an application and a route opens
    // the review, and the route is not looked at.
    const auto application = AppDelegate::applicationURL(url);
    if (!application) {
        // The headless weekly check hands over a click on its notification this way.
        if (const auto userInfo = AppDelegate::notificationUserInfo(url)) notificationClicked(*userInfo);
        return;
    }
    // A review held back while a confirmation is open judges the Trash's standing when it is shown.
    model_->presentForReview(*application,
                             [url, trash = homeFolder() + "/.Trash"] { return AppDelegate::isSentinelSource(url, trash); });
}

void CorvantaApp::openDocuments(const std::vector<std::string>& paths) {
    const auto application = AppDelegate::firstApplication(paths);
    if (!application) return;
    // Passes false where openURL() passes the Trash test, so an opened document does not get the
    // Trash's standing. The work holds its own copy of the URL, as it may run after this call has
    // returned.
    whenModelReady([url = *application](AppModel& model) { model.presentForReview(url, false); });
}

std::optional<std::string> CorvantaApp::uninstallWithCorvanta(const std::vector<std::string>& paths) {
    const auto chosen = AppDelegate::serviceChoice(paths);
    // A returned text is the message for the user; an empty result means the request was taken.
    if (!chosen) return std::string(AppDelegate::noApplicationChosen);
    showMainWindow();
    whenModelReady([this, url = *chosen](AppModel& model) {
        model.presentForReview(url, false);
        // Brought forward a second time, since the wait for the model may have left time for
        // another window to cover it.
        showMainWindow();
    });
    return std::nullopt;
}

void CorvantaApp::notificationClicked(const PlistValue::Dictionary& userInfo) {
    // Clicks from the notifier and routes from hand-off URLs both pass this test, so a route other
    // than possible orphans is dropped here.
    if (!LeftoverCheckRunner::isPossibleOrphansRoute(userInfo)) return;
    whenModelReady([this](AppModel& model) {
        model.openPossibleOrphansFromLeftoverCheck();
        showMainWindow();
    });
}

// The work may run after the caller has returned, so it must own what it captures; it receives the
// model as its argument.
void CorvantaApp::whenModelReady(std::function<void(AppModel&)> work) {
    ModelWait::whenModelReady(*executor_, &AppModel::shared, std::move(work));
}

void CorvantaApp::showMainWindow() {
    // show() alone leaves a minimised window minimised, so it is restored first. raise() then
    // changes the stacking and activateWindow() asks for the keyboard focus.
    if (window_->isMinimized()) window_->showNormal();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void CorvantaApp::startFinderAddOn() {
    // Qt can name the executable only once the application object exists, so this must not run
    // earlier.
    const std::string executable = QCoreApplication::applicationFilePath().toStdString();
    const auto bundle = enclosingAppBundlePath(executable);
    // An executable outside an application bundle has no add-on to register, and
    // addOnRegistration_ stays empty.
    if (!bundle) return;
    addOnRegistration_ = std::make_unique<FinderAddOnRegistration>(
        addOnQueue_,
        FinderAddOnLinux::environment(*bundle, BundledPrograms::pluginKit(executable), pluginKitCommands_, logger_));
    addOnRegistration_->start();
}

}  // namespace corvanta
