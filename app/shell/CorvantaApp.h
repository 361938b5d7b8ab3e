#pragma once

#include <QObject>

#include <memory>
#include <string>
#include <vector>

#include "app/shell/AppUpdaterController.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MainWindowFrame.h"
#include "app/shell/WindowSpaceObserver.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/logging/Logger.h"

namespace corvanta {

// The interactive application: owns the main window, the window fit and frame keeping, the update
// controller and the Space repair for the life of the process, builds the menus, runs the
// start-up task once the window shows, and routes requests from outside (hand-off URLs, opened
// application bundles, later launches) to the review. Needs a QApplication; main thread only.
class CorvantaApp : public QObject {
    Q_OBJECT
public:
    // `defaults` and `logger` outlive this object.
    CorvantaApp(UserDefaults& defaults, Logger& logger);
    ~CorvantaApp() override;

    MainWindow& window() { return *window_; }
    AppUpdaterController& updater() { return updater_; }

    // Shows the main window and runs the start-up task after it.
    void start();
    // Requests from this launch's arguments or from a later launch: hand-off URLs and opened
    // paths; none at all asks for the main window.
    void handleRequests(const std::vector<std::string>& requests);
    // Activates the application and fronts the main window.
    void showMainWindow();

private:
    void buildMenus();
    void runStartTask();
    void applicationBecameActive();
    void openURL(const std::string& url);
    void openDocuments(const std::vector<std::string>& paths);

    UserDefaults& defaults_;
    Logger& logger_;
    WindowFit fit_;
    MainWindowFrame frame_;
    AppUpdaterController updater_;
    OnScreenWindowServer windowServer_;
    WindowSpaceObserver spaceRepair_;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace corvanta
