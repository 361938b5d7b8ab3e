/*
 * Drives the history view through real widgets, with an app model behind it. Most tests put
 * records into the model, let pending work run, and then read the widget tree by object name or as
 * a text dump. Clicks and menu actions go the other way, and the tests then check the stored
 * records, the status message and the view. The order matters: after each change the executor and
 * Qt's event queue must run before the widgets are read. The last test builds its own model, since
 * its history file has to be damaged before loading.
 */
#include "app/views/history/HistoryView.h"

#include "app/bridge/ModelChangeBridge.h"
#include "app/dialogs/CenteredDialogChrome.h"
#include "app/views/design/buttons/CVButton.h"
#include "app/views/design/text/TintedLabel.h"
#include "app/views/history/HistoryRecordRow.h"
#include "app/views/root/RootLayers.h"
#include "tests/app/kit/TrashGallery.h"
#include "tests/app/kit/UiDump.h"
#include "tests/app/modelkit/AppModelTestAccess.h"
#include "platform/foundation/FileIO.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

// Holds the model and bridge that a view is built on. Each test keeps its view in a local
// variable, so the view is destroyed before the members it refers to.
class HistoryViewTest : public ::testing::Test {
protected:
    // Shows the view at a fixed size and waits until its window is exposed, because the tests read
    // visibility and send mouse clicks. The login items flow just counts calls, so no system
    // settings window opens during a test.
    std::unique_ptr<HistoryView> show() {
        HistoryView::Flows flows;
        flows.openLoginItemsSettings = [this] { ++loginItemsOpened; };
        auto view = std::make_unique<HistoryView>(*mw.model, *mw.bridge, std::move(flows));
        view->resize(760, 620);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        settle();
        return view;
    }

    // Lets the bench finish its work first, then handles the Qt events that this work may have
    // left in the queue. Reading widgets after a model change without this call could show the old
    // state.
    void settle() {
        mw.settle();
        QApplication::processEvents();
    }

    // Takes records in the order the list shows them and adds them from the back, so the newest
    // goes in last. The model keeps the latest addition in front: storing {A, B, C} adds C, B, A
    // and reads back as A, B, C.
    void store(const std::vector<UninstallRecord>& newestFirst) {
        for (auto record = newestFirst.rbegin(); record != newestFirst.rend(); ++record)
            AppModelTestAccess::appendToHistory(*mw.model, *record);
        settle();
    }

    // Finds a row by the record id in its object name and returns null when there is none, which
    // the deletion test relies on. The view owns the row, so the pointer should not be kept across
    // changes to the store.
    static HistoryRecordRow* row(const HistoryView& view, const std::string& id) {
        return view.findChild<HistoryRecordRow*>(QString::fromStdString("history.record." + id));
    }

    std::vector<std::string> storedIDs() const {
        std::vector<std::string> ids;
        for (const auto& record : mw.model->historyRecords()) ids.push_back(record.id);
        return ids;
    }

    // Must stay declared above the records, whose initializer asks this bench's executor for the
    // current time. Members are initialized in order of declaration.
    MainWindowBench mw;
    std::vector<UninstallRecord> records = twoHistoryRecords(mw.bench.executor->now());
    int loginItemsOpened = 0;
};

// The dump lists visible widgets, so the missing clear button in this text is itself the check
// that it is hidden.
TEST_F(HistoryViewTest, AnEmptyHistoryShowsNoHistoryYetWithoutClearButton) {
    auto view = show();
    EXPECT_EQ(uiDump(*view).toStdString(), "corvanta::HistoryView #history.view\n"
        "  QWidget #history.header\n"
        "    corvanta::TintedLabel #history.title \"Uninstall History\"\n"
        "    corvanta::TintedLabel #history.subtitle \"Each entry preserves the pre-removal evidence, Trash destinations, failures, and post-removal rescan.\"\n"
        "  corvanta::HairlineDivider\n"
        "  QStackedWidget\n"
        "    corvanta::PaneEmptyState #history.empty\n"
        "      corvanta::SymbolLabel symbol=clock\n"
        "      corvanta::TintedLabel \"No History Yet\"\n"
        "      corvanta::TintedLabel \"Completed Trash operations will appear here.\"\n");
}

// Compares the row's dump before and after opening. The two begin with the same label lines;
// opening adds the details below them, in the order services, login items button, operations,
// rescans.
TEST_F(HistoryViewTest, AnOpenRecordShowsServicesOperationsAndRescans) {
    store({records[0]});
    auto view = show();
    auto* canvas = row(*view, records[0].id);
    ASSERT_NE(canvas, nullptr);
    EXPECT_FALSE(canvas->isExpanded());
    // Looks for the details widget itself and not for its visibility: a closed row must not have
    // created it, which keeps a long history cheap to build.
    EXPECT_EQ(canvas->findChild<QWidget*>("history.record.details"), nullptr) << "a closed row makes none of its lines";
    EXPECT_EQ(uiDump(*canvas).toStdString(), "corvanta::HistoryRecordRow #history.record.A1B2C3D4-0000-4000-8000-000000000001\n"
        "  QWidget #history.record.label tooltip=\"Expand to review original paths, Trash destinations, failures, background-service actions, and the post-removal rescan.\"\n"
        "    QWidget #history.record.disclosure\n"
        "    corvanta::ElidingLabel #history.record.name \"Canvas Studio\"\n"
        "    corvanta::TintedLabel \"Jan 5, 2026 at 7:00 AM\"\n"
        "    corvanta::TintedLabel #history.record.moved \"1/2 moved\"\n");
    QTest::mouseClick(canvas->findChild<QWidget*>("history.record.label"), Qt::LeftButton);
    EXPECT_TRUE(canvas->isExpanded());
    EXPECT_EQ(uiDump(*canvas).toStdString(), "corvanta::HistoryRecordRow #history.record.A1B2C3D4-0000-4000-8000-000000000001\n"
        "  QWidget #history.record.label tooltip=\"Expand to review original paths, Trash destinations, failures, background-service actions, and the post-removal rescan.\"\n"
        "    QWidget #history.record.disclosure\n"
        "    corvanta::ElidingLabel #history.record.name \"Canvas Studio\"\n"
        "    corvanta::TintedLabel \"Jan 5, 2026 at 7:00 AM\"\n"
        "    corvanta::TintedLabel #history.record.moved \"1/2 moved\"\n"
        "  QWidget #history.record.details\n"
        "    QWidget #history.serviceLine\n"
        "      corvanta::SymbolLabel symbol=pause.circle.fill tooltip=\"This related background service was paused before removal.\"\n"
        "      corvanta::ElidingLabel \"com.example.canvas.helper\" tooltip=\"com.example.canvas.helper\"\n"
        "      corvanta::TintedLabel \"Related user background service paused before removal. Its persistent registration may still require review in System Settings.\"\n"
        "    QWidget #history.serviceLine\n"
        "      corvanta::SymbolLabel symbol=info.circle tooltip=\"This background service was not active or could not be paused.\"\n"
        "      corvanta::ElidingLabel \"com.example.canvas.updater\" tooltip=\"com.example.canvas.updater\"\n"
        "      corvanta::TintedLabel \"launchctl bootout failed (exit 5).\"\n"
        "    QPushButton #history.record.loginItems \"Open Login Items Settings\" tooltip=\"Open System Settings to review persistent background-item registrations that another app cannot unregister.\"\n"
        "    QWidget #history.operationLine\n"
        "      corvanta::SymbolLabel symbol=checkmark.circle.fill tooltip=\"This item was moved to Trash successfully.\"\n"
        "      corvanta::ElidingLabel \"/Users/me/Library/Caches/com.example.canvas\" tooltip=\"/Users/me/Library/Caches/com.example.canvas\"\n"
        "      corvanta::ElidingLabel \"Trash: /Users/me/.Trash/com.example.canvas\" tooltip=\"Trash: /Users/me/.Trash/com.example.canvas\"\n"
        "    QWidget #history.operationLine\n"
        "      corvanta::SymbolLabel symbol=xmark.octagon.fill tooltip=\"This item was not moved; expand the details to read the error.\"\n"
        "      corvanta::ElidingLabel \"/Library/Application Support/Canvas\" tooltip=\"/Library/Application Support/Canvas\"\n"
        "      corvanta::TintedLabel \"Administrator rights are needed to move this item.\"\n"
        "    corvanta::TintedLabel #history.record.checkAfterRemoval \"Check after removal: 0 matches left\"\n"
        "    corvanta::TintedLabel #history.record.followUp \"Follow-up rescan (~20s later): 1 match came back\" tooltip=\"A delayed re-check after the app was uninstalled. If a background helper recreated files, they show here and can be cleaned by re-analyzing the app.\"\n");
    // The stored follow-up has one finding, so the line warns. The property is read directly
    // because the dump does not print it.
    EXPECT_TRUE(canvas->findChild<QWidget*>("history.record.followUp")->property("warns").toBool());
    QTest::mouseClick(canvas->findChild<QPushButton*>("history.record.loginItems"), Qt::LeftButton);
    EXPECT_EQ(loginItemsOpened, 1);

    // Open rows stay open when the store changes.
    AppModelTestAccess::storeFollowUp(*mw.model, records[0].id, AnalysisSnapshot{});
    settle();
    // The row is looked up again instead of using the earlier pointer, so the check holds whether
    // the view updates its rows or replaces them. The new follow-up snapshot has no findings, so
    // the warning must be gone while the row remains open.
    EXPECT_TRUE(row(*view, records[0].id)->isExpanded());
    EXPECT_FALSE(row(*view, records[0].id)->findChild<QWidget*>("history.record.followUp")->property("warns").toBool());
}

// The third record is a copy of the second with another id. Deleting the second must leave that
// copy in place, which would fail if records were matched by application or by content instead of
// by id.
TEST_F(HistoryViewTest, DeleteEntryRemovesExactlyThatRecord) {
    auto sameApp = records[1];
    sameApp.id = "A1B2C3D4-0000-4000-8000-000000000003";
    store({records[0], records[1], sameApp});
    mw.model->selectSection(AppModel::Section::history);  // as the window does when it shows the history
    auto view = show();
    const auto actions = row(*view, records[1].id)->contextActions();
    // The count is asserted before the first action is used, since indexing an empty list would
    // end the whole test run instead of failing one test.
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0]->text(), "Delete Entry");
    actions[0]->trigger();
    settle();
    EXPECT_EQ(storedIDs(), (std::vector<std::string>{records[0].id, sameApp.id}));
    EXPECT_EQ(row(*view, records[1].id), nullptr);
    EXPECT_EQ(mw.model->statusMessage(), "2 uninstalls recorded.");

    // Both deletions are triggered before anything settles, so the second one has to work while
    // the effects of the first may still be pending. Afterwards the list gives way to the empty
    // pane and the clear button is hidden but still exists, as the lookup by name needs it.
    row(*view, records[0].id)->contextActions()[0]->trigger();
    row(*view, sameApp.id)->contextActions()[0]->trigger();
    settle();
    EXPECT_EQ(mw.model->statusMessage(), "No uninstalls recorded yet.");
    EXPECT_TRUE(view->findChild<QWidget*>("history.empty")->isVisible());
    EXPECT_FALSE(view->findChild<QWidget*>("history.clear")->isVisible());
}

// Clear History… opens the model's confirmation, a layer of the window like every other one.
TEST_F(HistoryViewTest, ClearHistoryAsksFirst) {
    // This test needs the whole root view and not just the history view, because the confirmation
    // is opened as an overlay of the root. The history section is selected first so that its clear
    // button is on screen to be clicked.
    store(records);
    mw.model->selectSection(AppModel::Section::history);
    auto root = mw.showRootView();
    mw.settle();
    auto* clear = root->findChild<CVButton*>("history.clear");
    ASSERT_NE(clear, nullptr);
    ASSERT_TRUE(clear->isVisible());
    QTest::mouseClick(clear, Qt::LeftButton);
    mw.settle();
    // Checks the model's pending flag before the layer. If the click never reached the model, the
    // test stops here and not at a missing dialog.
    ASSERT_TRUE(mw.model->pendingClearHistoryConfirmation());
    auto* dialog = root->overlays().layer(overlayLayerOf(ModalLayer::clearHistoryConfirmation));
    ASSERT_NE(dialog, nullptr);
    // The one dialog chrome: the title the chrome's row spacing above its message, the card no taller than
    // its content.
    const auto labels = dialog->findChild<QWidget*>("dialogChrome.card")->findChildren<TintedLabel*>();
    ASSERT_GE(labels.size(), 2);
    // QRect::bottom() is the last row inside the rectangle, hence the added 1. A title at y 20
    // with height 18 has its bottom at 37, so the gap to the message is counted from 38.
    EXPECT_EQ(labels[1]->y() - (labels[0]->geometry().bottom() + 1), CenteredDialogChrome::rowSpacing);
    EXPECT_LT(labels[0]->parentWidget()->height(), 260);
    EXPECT_EQ(uiDump(*dialog).toStdString(),
              "corvanta::ConfirmationDialog #dialog.clearHistory\n"
              "  QWidget #dialogChrome.card\n"
              "    corvanta::TintedLabel #dialog.clearHistory.title \"Clear all uninstall history?\"\n"
              "    corvanta::TintedLabel #dialog.clearHistory.message \"This removes every recorded entry from this "
              "local audit log. It does not restore or delete anything on disk - it only clears the history shown "
              "here.\"\n"
              "    QWidget #dialog.clearHistory.buttons\n"
              "      corvanta::CVButton #dialog.clearHistory.cancel \"Cancel\"\n"
              "      corvanta::CVButton #dialog.clearHistory.confirm \"Clear History\"\n");
    // Cancelling must close the layer and leave both records stored. The second round then starts
    // from the same state and confirms.
    QTest::mouseClick(dialog->findChild<CVButton*>("dialog.clearHistory.cancel"), Qt::LeftButton);
    mw.settle();
    EXPECT_FALSE(root->overlays().isOpen(overlayLayerOf(ModalLayer::clearHistoryConfirmation)));
    EXPECT_EQ(storedIDs().size(), 2u);

    QTest::mouseClick(clear, Qt::LeftButton);
    mw.settle();
    // The dialog is fetched again after reopening, because the pointer from the first round
    // belongs to a dialog that has since been closed.
    dialog = root->overlays().layer(overlayLayerOf(ModalLayer::clearHistoryConfirmation));
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<CVButton*>("dialog.clearHistory.confirm"), Qt::LeftButton);
    mw.settle();
    EXPECT_TRUE(storedIDs().empty());
    EXPECT_EQ(mw.model->statusMessage(), "No uninstalls recorded yet.");
    EXPECT_TRUE(root->findChild<QWidget*>("history.empty")->isVisible());
}

// Uses its own bench because the fixture's model already exists when a test body starts. The
// bench, model, bridge and view are declared in this order so that they are destroyed in reverse,
// each before what it refers to.
TEST(HistoryViewUnreadable, AHistoryThatCannotBeReadIsNamedAndSaidToBeKeptAside) {
    ModelTestBench bench;
    const std::string file = bench.supportFolder() + "/history.json";
    ASSERT_TRUE(createDirectories(bench.supportFolder()).ok());
    // The text stops in the middle of an object, so it cannot be parsed as JSON. It must be on
    // disk before the model is made and the executor runs, so that loading meets it.
    ASSERT_TRUE(writeFileAtomically(file, "[{\"garbage\"").ok());
    auto model = bench.makeModel();
    bench.executor->runUntilIdle();
    ModelChangeBridge bridge(*model);
    HistoryView view(*model, bridge);
    view.resize(760, 620);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto* notice = view.findChild<QWidget*>("history.unreadable");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    // An unreadable history must not look like an empty one, so the empty pane may not even exist
    // here.
    EXPECT_EQ(view.findChild<QWidget*>("history.empty"), nullptr);
    // Just the start of the message is compared, including the full path, so that the user can
    // find the file. On failure the whole dump is printed, as the find result alone would say
    // nothing useful.
    EXPECT_NE(uiDump(*notice).toStdString().find("Corvanta couldn't read its history file, " + file +
                                                 ". The file is kept aside, unchanged;"),
              std::string::npos)
        << uiDump(*notice).toStdString();
    model->showHistoryStatus();
    EXPECT_EQ(model->statusMessage(), "The uninstall history couldn't be read.");

    // A new record goes into a fresh history; the notice stays above the list.
    AppModelTestAccess::appendToHistory(*model, twoHistoryRecords(bench.executor->now())[0]);
    bench.executor->runUntilIdle();
    QApplication::processEvents();
    // With a record to show, the large notice gives way to a band, so the user sees the new entry
    // and still learns that older ones are missing.
    EXPECT_TRUE(view.findChild<QWidget*>("history.unreadableBand")->isVisible());
    // The notice is read through the pointer found earlier, so the view has to hide it and keep it
    // alive when the first record arrives.
    EXPECT_FALSE(notice->isVisible());
}

}  // namespace
}  // namespace corvanta
