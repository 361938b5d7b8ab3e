#pragma once

#include <QObject>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/AppModel.h"
#include "app/shell/AppUpdaterController.h"
#include "app/services/BundledPrograms.h"
#include "app/services/FinderAddOnRegistration.h"
#include "app/services/FinderRightClick.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MainWindowFrame.h"
#include "app/bridge/ModelChangeBridge.h"
#include "app/shell/QtExecutor.h"
#include "app/services/SystemLeftoverCheckNotifier.h"
#include "app/services/SupportMail.h"
#include "app/shell/WindowSpaceObserver.h"
#include "app/views/design/tokens/ApplicationAppearance.h"
#include "kit/common/CommandRunner.h"
#include "platform/foundation/ApplicationLocation.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/logging/Logger.h"

namespace corvanta {

// The interactive application. For the life of the process it owns the model (built with its
// default services), the update controller, the window fit and frame keeping, the Space repair
// and the main window; it builds the menus, runs the start-up task once the window shows, and
// routes requests from outside (hand-off URLs, opened application bundles, the file-manager
// action, notification clicks, later launches) to the model. Needs a QApplication; main thread only.
class CorvantaApp : public QObject {
    Q_OBJECT
public:
    // `defaults` is the standard user defaults the launcher registered in; `logger` outlives this object.
    CorvantaApp(std::shared_ptr<UserDefaults> defaults, Logger& logger);
    ~CorvantaApp() override;

    MainWindow& window() { return *window_; }
    AppModel& model() { return *model_; }
    ModelChangeBridge& modelChanges() { return *bridge_; }
    AppUpdaterController& updater() { return updater_; }

    // Shows the main window and runs the start-up task after it.
    void start();
    // Requests from this launch's arguments or from a later launch: hand-off URLs and opened
    // paths; the main window comes forward in every case.
    void handleRequests(const std::vector<std::string>& requests);
    // The file-manager action: the first application among the paths, else the first path, is
    // presented for review and the window comes forward. Without any path, the refusal text.
    std::optional<std::string> uninstallWithCorvanta(const std::vector<std::string>& paths);
    // A click on one of our notifications, or its hand-off from the headless check: the weekly
    // check's opens Possible Orphans.
    void notificationClicked(const PlistValue::Dictionary& userInfo);
    // Activates the application and fronts the main window.
    void showMainWindow();

private:
    void buildMenus();
    void runStartTask();
    void applicationBecameActive();
    void openURL(const std::string& url);
    void openDocuments(const std::vector<std::string>& paths);
    void whenModelReady(std::function<void(AppModel&)> work);

    std::shared_ptr<UserDefaults> defaults_;
    Logger& logger_;
    ApplicationAppearance appearance_;
    std::shared_ptr<QtExecutor> executor_;
    std::shared_ptr<SystemLeftoverCheckNotifier> notifier_;
    std::unique_ptr<AppModel> model_;
    std::unique_ptr<ModelChangeBridge> bridge_;
    WindowFit fit_;
    MainWindowFrame frame_;
    AppUpdaterController updater_;
    OnScreenWindowServer windowServer_;
    WindowSpaceObserver spaceRepair_;
    std::unique_ptr<MainWindow> window_;
    SupportMail supportMail_;

    // The file-manager extension: kept registered from launch on, and asked whether it is on.
    void startFinderAddOn();
    std::shared_ptr<const CommandRunning> pluginKitCommands_ = std::make_shared<CommandRunner>();
    DispatchQueue addOnQueue_;
    std::unique_ptr<FinderAddOnRegistration> addOnRegistration_;
    FinderRightClick finderRightClick_{*executor_, pluginKitCommands_,
                                       BundledPrograms::pluginKit(ApplicationLocation::executablePath())};
};

}  // namespace corvanta
