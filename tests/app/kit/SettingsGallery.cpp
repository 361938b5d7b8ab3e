/*
 * Shows the main window with either the settings or the first-start onboarding over it. Both share
 * one page, whose flows answer at once instead of asking the system. The settings state is written
 * to the model after the window is built, so it shows only once the events have been served.
 */
#include "tests/app/kit/SettingsGallery.h"

#include "tests/app/kit/MainWindowGallery.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

#include <QApplication>
#include <QVBoxLayout>

namespace corvanta {
namespace {

class SettingsGalleryPage : public QWidget {
public:
    SettingsGalleryPage(bool firstStart, bool finderOn) {
        setFixedSize(1180, 760);
        // The bench marks its user as returning, so a first start has to undo that before the root
        // view is built.
        if (firstStart) mw_.bench.defaults->setBool(AppModel::onboardedKey, false);
        RootView::Flows flows;
        // The answer is given inside the call, so the Finder state needs no waiting.
        flows.settings.finderRightClick.checkEnabled = [finderOn](auto answer) { answer(finderOn); };
        flows.settings.checkForUpdates = [] {};
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new RootView(*mw_.model, *mw_.bridge, std::move(flows)));
    }

    AppModel& model() { return *mw_.model; }
    ModelTestBench& bench() { return mw_.bench; }

private:
    MainWindowBench mw_;
};

}  // namespace

std::unique_ptr<QWidget> buildSettingsGallery() {
    auto page = std::make_unique<SettingsGalleryPage>(false, true);
    AppModel& model = page->model();
    // The agent is enabled in the model yet awaits approval in the login items, which gives the
    // combination of on but not running while closed.
    page->bench().sentinelAgentManager->currentStatus = LoginItemStatus::requiresApproval;
    AppModelTestAccess::set(model.sentinelEnabled, true);
    AppModelTestAccess::set(model.agentEnabled, true);
    AppModelTestAccess::set(model.leftoverCheckEnabled, true);
    AppModelTestAccess::set(model.leftoverCheckNotificationsAllowed, false);
    AppModelTestAccess::set(model.showingSettings, true);
    return page;
}

std::unique_ptr<QWidget> buildOnboardingGallery() { return std::make_unique<SettingsGalleryPage>(true, false); }

void settleSettingsGallery(QWidget&) {
    // The model's change signal, the layers it opens and the layouts they settle come in later turns.
    for (int turn = 0; turn < 6; ++turn) QApplication::processEvents();
}

}  // namespace corvanta
