/*
 * Builds gallery pages of confirmation dialogs, setup dialogs and result cards laid out in a grid.
 * A dialog reads a live model, so it gets a bench of its own, whose state is prepared and settled
 * before the dialog is constructed; the page keeps the bench. Cards take finished content and need
 * no bench. The recording flows stand in for real actions, except in the right-to-left page, where
 * the Reset dialog uses the flows of its model.
 */
#include "tests/app/kit/DialogsGallery.h"

#include "app/dialogs/ConfirmationDialog.h"
#include "app/dialogs/HelperSetupDialog.h"
#include "app/dialogs/ModelDialogFlows.h"
#include "app/dialogs/RemovalResultCard.h"
#include "app/dialogs/ResultCards.h"
#include "app/views/design/tokens/CVColors.h"
#include "tests/app/kit/DialogFixtures.h"
#include "tests/app/kit/MainWindowGallery.h"
#include "testing/FindingsFixture.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

#include <QApplication>
#include <QGridLayout>
#include <QPainter>

#include <functional>
#include <vector>

namespace corvanta {
namespace {

// Room for the widest button row unsqueezed, as the main window (980 wide at least) always gives it.
constexpr int cellWidth = 680;
constexpr int cellHeight = 700;
constexpr int columns = 4;

// A page of cells over the window canvas; each cell holds one dialog or card filling it.
class GalleryGrid : public QWidget {
public:
    // Places the cell in the next free slot, row by row, and grows the page to fit. The fifth cell
    // arrives with count_ at 4 and goes to row 1, column 0; there are then (5 + 3) / 4 = 2 rows,
    // so the page is 4 * 680 + 5 * 8 = 2760 wide and 2 * 700 + 3 * 8 = 1424 high.
    void add(QWidget* cell) {
        cell->setFixedSize(cellWidth, cellHeight);
        grid_->addWidget(cell, count_ / columns, count_ % columns);
        ++count_;
        const int rows = (count_ + columns - 1) / columns;
        // The 8 is the grid's margin and spacing from the initialiser of grid_; the three must
        // change together, or the fixed cells no longer fit the page exactly.
        setFixedSize(columns * cellWidth + (columns + 1) * 8, rows * cellHeight + (rows + 1) * 8);
    }

    // Keeps what a cell's widgets read for as long as the page lives.
    MainWindowBench& newBench(std::vector<InstalledApplication> applications = twelveApplications()) {
        // Each bench is allocated separately, so the returned reference stays valid when the
        // vector grows for later cells.
        return *benches_.emplace_back(std::make_unique<MainWindowBench>(std::move(applications)));
    }

    RecordingDialogFlows flows;

protected:
    void paintEvent(QPaintEvent*) override {
        // The colour is resolved at each paint from the current palette, so the background follows
        // the appearance the page is shown in.
        QPainter(this).fillRect(rect(), CV::canvas().resolved(appearanceFor(palette())));
    }

private:
    // Passing this as parent installs the layout on the page, which then owns it and every widget
    // added to it.
    QGridLayout* grid_ = [this] {
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(8, 8, 8, 8);
        grid->setSpacing(8);
        return grid;
    }();
    int count_ = 0;
    std::vector<std::unique_ptr<MainWindowBench>> benches_;
};

// Runs the bench's queued work to the end, so that what is built or set next meets a model at
// rest.
void settle(MainWindowBench& bench) { bench.bench.executor->runUntilIdle(); }

}  // namespace

std::unique_ptr<QWidget> buildDialogsGallery() {
    auto page = std::make_unique<GalleryGrid>();
    // Adds one confirmation dialog over a fresh model. The order matters: prepare sets the state,
    // settle lets the model finish reacting, and only then is the dialog made, so its first layout
    // already reflects that state.
    const auto dialog = [&page](ConfirmationKind kind, const std::function<void(AppModel&)>& prepare) {
        MainWindowBench& bench = page->newBench();
        prepare(*bench.model);
        settle(bench);
        page->add(new ConfirmationDialog(kind, *bench.model, *bench.bridge, page->flows.flows));
    };
    // The two Trash cells contrast a missing helper, with a setup error to report, with a helper
    // that is ready.
    dialog(ConfirmationKind::trash, [](AppModel& model) {
        selectProtectedFindings(model, 1);
        AppModelTestAccess::set(model.pendingHelperReadiness, HelperReadiness::notInstalled);
        AppModelTestAccess::set(model.helperSetupError, "Password-free removal could not be set up (the helper is missing).");
    });
    dialog(ConfirmationKind::trash, [](AppModel& model) {
        selectProtectedFindings(model, 2);
        AppModelTestAccess::set(model.pendingHelperReadiness, HelperReadiness::ready);
    });
    dialog(ConfirmationKind::deleteItems, [](AppModel& model) {
        AppModelTestAccess::openDelete(model, std::vector<LeftoverRow>(120));
        AppModelTestAccess::set(model.deletePreview, AppTrashMutator::DeletePreview{120, 1 << 30, true, "Delete Permanently"});
    });
    // The accessor gives the model's own list, so assign replaces whatever it held with two blank
    // rows.
    dialog(ConfirmationKind::forceEmpty, [](AppModel& model) { AppModelTestAccess::pendingForceEmptyRows(model).assign(2, LeftoverRow{}); });
    // An empty preparation means these kinds are shown over the model just as the bench makes it.
    dialog(ConfirmationKind::homebrew, [](AppModel&) {});
    dialog(ConfirmationKind::neutralize, [](AppModel&) {});
    dialog(ConfirmationKind::clearHistory, [](AppModel&) {});
    // Adds one helper setup dialog. The faked login item status is put in place before
    // refreshHelperReadiness, so that the refresh works from the new status.
    const auto setup = [&page](LoginItemStatus status, bool fullDiskAccess) {
        MainWindowBench& bench = page->newBench();
        bench.bench.helperManager->currentStatus = status;
        AppModelTestAccess::set(bench.model->fullDiskAccessGranted, fullDiskAccess);
        bench.model->refreshHelperReadiness();
        settle(bench);
        page->add(new HelperSetupDialog(*bench.model, *bench.bridge, nullptr, page->flows.flows));
    };
    setup(LoginItemStatus::requiresApproval, true);
    setup(LoginItemStatus::enabled, true);
    return page;
}

void focusFirstDialog(QWidget& page) {
    // Qt shows keyboard focus only in the active window, so the page is activated, and that change
    // processed, before the dialog is given focus. A page without a confirmation dialog is left as
    // it is.
    QApplication::setActiveWindow(&page);
    QApplication::processEvents();
    if (auto* dialog = page.findChild<ConfirmationDialog*>()) dialog->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
}

std::unique_ptr<QWidget> buildCardsGallery() {
    auto page = std::make_unique<GalleryGrid>();
    // Two failures carry the two reasons that have a remedy, Full Disk Access and administrator
    // rights; the five of the next card also include one without a reason.
    page->add(new RemovalResultCard(RemovalCardText::content(removalOutcome(1, 2), true), {}));
    page->add(new RemovalResultCard(RemovalCardText::content(removalOutcome(3, 5), false), {}));
    auto moved = removalOutcome(4, 0);
    moved.backgroundNote = "A related background service was paused; review Login Items in System Settings for any "
                           "persistent registration.";
    page->add(new RemovalResultCard(RemovalCardText::content(moved, false), {}));
    // One item returned and two that failed with the same message, so the card has to sum up a
    // mixed result.
    PutBackResult putBack{{{"Notes.txt", RestoreOutcome::restored("/Users/me/Documents/Notes.txt",
                                                                    RestoreStrategy::rename, "Notes.txt")},
                           {"Editor.plist", RestoreOutcome::copyFailed("disk full")},
                           {"Cache", RestoreOutcome::copyFailed("disk full")}}};
    page->add(new SummaryResultCard(SummaryCardText::putBack(putBack), {}));
    // One deleted and one blocked item give a partly successful deletion.
    DeleteReport report{.outcomes = {ItemOutcome::deleted("/t/a", 12'000), ItemOutcome::blocked("/t/b", BlockerKind::userLocked())}};
    page->add(new SummaryResultCard(
        SummaryCardText::deleteItems({report, 2}, true), {}));
    BackgroundItemNeutralizeOutcome turnedOff;
    turnedOff.label = "com.example.agent";
    turnedOff.wasRunning = turnedOff.stopped = turnedOff.disabled = true;
    turnedOff.trashedPaths = {"/Users/me/Library/LaunchAgents/com.example.agent.plist"};
    page->add(new SummaryResultCard(SummaryCardText::neutralize(turnedOff), {}));
    page->add(new OfferCard(OfferCardText::sentinel({.appName = "Editor"}), {}));
    page->add(new OfferCard(OfferCardText::homebrewOffer({"editor-pro", "Editor Pro"}, false), {}));
    page->add(new OfferCard(
        OfferCardText::homebrewResult({false, "Error: Cask 'editor-pro' is not installed."}), {}));
    return page;
}

// Puts one very long name through the dialog and cards, where it has to fit fixed cells of 680 by
// 700. The application is added to the bench's list, then selected and analysed like any other, so
// the Trash dialog reads a state the model reached itself; only the selection is forced
// afterwards.
std::unique_ptr<QWidget> buildLongNameDialogsGallery() {
    auto page = std::make_unique<GalleryGrid>();
    const InstalledApplication app = longNamedApplication();
    auto applications = twelveApplications();
    applications.push_back(app);
    MainWindowBench& bench = page->newBench(std::move(applications));
    // The analyzer fake is keyed by path and must know the application before analyzeSelected asks
    // for it.
    bench.bench.analyzer->snapshots[app.url.path] = testing::detailFixtureSnapshot(app);
    bench.model->selectApplication(app.url);
    bench.model->analyzeSelected();
    settle(bench);
    std::set<std::string> everyFinding;
    // Findings exist only after the analysis has settled. Every id is taken, whatever its
    // confidence, which gives the dialog its fullest list.
    if (const auto& snapshot = bench.model->snapshot())
        for (const auto& finding : snapshot->findings) everyFinding.insert(finding.id);
    AppModelTestAccess::set(bench.model->selectedFindingIDs, everyFinding);
    settle(bench);
    page->add(new ConfirmationDialog(ConfirmationKind::trash, *bench.model, *bench.bridge, page->flows.flows));

    auto outcome = removalOutcome(2, 0);
    const std::string name = longApplicationName();
    // removalOutcome names its own failures "Failed Item 1" and so on, so the failure with the
    // long name is added by hand to an outcome with no others.
    outcome.operations.push_back(TrashOperation{
        .id = "F-long",
        .originalURL = FileURL::file("/Users/me/Library/Preferences/" + name + ".plist"),
        .succeeded = false,
        .errorDescription = "\u201C" + name + ".plist\u201D couldn't be moved to the Trash because you don't have permission.",
        .failureReason = RemovalFailureReason::needsAdministrator});
    page->add(new RemovalResultCard(RemovalCardText::content(outcome, true), {}));
    page->add(new OfferCard(OfferCardText::sentinel({.appName = name}), {}));
    page->add(new OfferCard(OfferCardText::homebrewOffer({"extraordinarily-long-application", name}, false), {}));
    return page;
}

// Each name adds four cells, which is exactly one row of the grid, so the two scripts stand one
// above the other.
std::unique_ptr<QWidget> buildRightToLeftDialogsGallery() {
    auto page = std::make_unique<GalleryGrid>();
    // Both names end in a digit and are set into English sentences and paths, the mix in which
    // bidirectional text can change its visual order.
    for (const std::string name : {"\u05DE\u05D7\u05E9\u05D1\u05D5\u05DF 2", "\u0622\u0644\u0629 \u062D\u0627\u0633\u0628\u0629 3"}) {
        MainWindowBench& bench = page->newBench();
        AnalysisSnapshot snapshot = testing::detailFixtureSnapshot(false);
        // The name is changed before the snapshot reaches the model, so the reset request below
        // already works with it.
        snapshot.identity.name = name;
        AppModelTestAccess::set(bench.model->snapshot, snapshot);
        settle(bench);
        bench.model->requestResetToDefaults();
        settle(bench);
        // The model's own flows are used here because the recording ones would answer with the
        // fixed sentence about Editor, and the name under test would not appear.
        page->add(new ConfirmationDialog(ConfirmationKind::reset, *bench.model, *bench.bridge, modelDialogFlows(*bench.model)));

        const std::string path = "/Users/me/Library/Preferences/" + name + ".plist";
        auto outcome = removalOutcome(2, 0);
        // This failure sentence holds the name twice, once in quotes and once inside the full
        // path.
        outcome.operations.push_back(TrashOperation{
            .id = "F-rtl",
            .originalURL = FileURL::file(path),
            .succeeded = false,
            .errorDescription = "The file \u201C" + name + ".plist\u201D couldn't be moved to the Trash because " + path +
                                " is locked.",
            .failureReason = std::nullopt});
        page->add(new RemovalResultCard(RemovalCardText::content(outcome, false), {}));
        PutBackResult putBack;
        // The name serves as item, folder and file name at once, so it occurs more than once in
        // the restored path.
        putBack.outcomes = {{name, RestoreOutcome::restored("/Users/me/" + name + "/" + name, RestoreStrategy::rename, name)}};
        page->add(new SummaryResultCard(SummaryCardText::putBack(putBack), {}));
        page->add(new OfferCard(OfferCardText::sentinel({.appName = name}), {}));
    }
    return page;
}

}  // namespace corvanta
