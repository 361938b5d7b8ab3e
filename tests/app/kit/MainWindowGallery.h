#pragma once

#include "app/model/AppModel.h"
#include "app/bridge/ModelChangeBridge.h"
#include "app/views/root/RootView.h"
#include "tests/app/modelkit/ModelTestBench.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace corvanta {

// An application name of 120 characters, words and all, far wider than any row that shows it.
std::string longApplicationName();
// An application under that name, with a bundle identifier as long.
InstalledApplication longNamedApplication();

// Twelve installed applications: versions known and not, one without a bundle identifier, and two
// that match "editor" (one by name, one only by bundle identifier).
std::vector<InstalledApplication> twelveApplications();

// A headless model over the twelve applications, discovered, with its change bridge; a returning
// user's, who has seen the onboarding.
struct MainWindowBench {
    explicit MainWindowBench(std::vector<InstalledApplication> applications = twelveApplications());

    // The root view at the main window's size (1180 × 760), shown and exposed.
    std::unique_ptr<RootView> showRootView(RootView::Flows flows = {});
    // Runs the model's posted work, then the bridge's posted change signal and the rows it adds,
    // which the views show a turn later.
    void settle();

    ModelTestBench bench;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<ModelChangeBridge> bridge;
};

// The whole main window content (1180 × 760) over the twelve applications.
std::unique_ptr<QWidget> buildMainWindowGallery();
// The same with Canvas Studio analysed: its findings and the controls below them, Reset among them.
std::unique_ptr<QWidget> buildAnalysedMainWindowGallery();
// The same with the removal's result card up, two items not moved.
std::unique_ptr<QWidget> buildRemovalCardMainWindowGallery();
// Gives the card's Dismiss the keyboard, as Tab does, so it shows its focus ring.
void tabToTheCardsDismiss(QWidget& gallery);
// Opens "How it decides" over that page as its header's (i) button does.
void openHowItDecidesFromTheHeader(QWidget& gallery);
// The whole main window at its smallest width (980 × 700) with the long-named application among the
// twelve, selected and analysed: its sidebar row, the header and the findings.
std::unique_ptr<QWidget> buildLongNameMainWindowGallery();

}  // namespace corvanta
