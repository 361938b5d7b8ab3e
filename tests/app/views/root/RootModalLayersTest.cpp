/*
 * Checks that a modal layer of the main window really is modal, and that confirming in one acts
 * once. Each run builds a fresh bench and an active window, opens a layer through the model, and
 * lets mw.settle() carry the change to the overlay host before looking for the widget. Input is
 * then either posted as one batch, to see what a second press does before the window has reacted,
 * or sent step by step, to see whether focus, keys, clicks or hand-offs get past the layer.
 * Results are read from the model and the overlays.
 */
#include "app/views/root/RootLayers.h"
#include "app/views/root/RootView.h"
#include "app/views/design/buttons/CVButton.h"
#include "app/views/detail/TransparencySheet.h"
#include "app/views/sidebar/SidebarView.h"
#include "testing/FindingsFixture.h"
#include "tests/app/kit/MainWindowGallery.h"
#include "tests/app/kit/TrashGallery.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using namespace std::chrono_literals;
using Layer = OverlayHost::Layer;

// The window has to be active, because QApplication::focusWidget() reports nothing while no window
// of the application has the focus, and these tests send their keys to that widget.
std::unique_ptr<RootView> showActive(MainWindowBench& mw) {
    auto view = mw.showRootView();
    QApplication::setActiveWindow(view.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
    return view;
}

// Kept in a static so that the returned reference stays valid; twelveApplications()[2] alone would
// refer into a temporary list.
const InstalledApplication& canvas() {
    static const InstalledApplication application = twelveApplications()[2];
    return application;
}

// Canvas Studio analysed, its recommended findings ticked.
void analyseCanvas(MainWindowBench& mw) {
    AnalysisSnapshot analysed = testing::detailFixtureSnapshot(false);
    analysed.appURL = canvas().url;
    // The analyzer looks the answer up by path, so it is stored before the analysis starts, with
    // its URL changed to match the application.
    mw.bench.analyzer->snapshots[canvas().url.path] = analysed;
    mw.model->selectApplication(canvas().url);
    mw.model->analyzeSelected();
    mw.settle();
    // Comes after the settle above because there is nothing to tick until the analysis has
    // delivered its findings.
    mw.model->selectRecommended();
    mw.settle();
}

// What a press reaches: the key that confirms, posted to whatever has the focus, or the confirming
// button under a double click. `between` runs, posted, between the first press and the second.
enum class Press { twoReturns, doubleClick };

// Everything is posted and nothing is sent, so both presses are in the queue before the first is
// handled. Qt delivers posted events of equal priority in order, and the queued call takes its
// place among them.
void postPresses(Press press, QWidget& confirm, std::function<void()> between) {
    const auto postBetween = [&] {
        if (between) QMetaObject::invokeMethod(qApp, std::move(between), Qt::QueuedConnection);
    };
    if (press == Press::twoReturns) {
        for (int count = 0; count < 2; ++count) {
            // The focus is read while posting, before any of these events is delivered, so both
            // Returns go to the button that has the focus now, whatever the first one changes.
            QApplication::postEvent(QApplication::focusWidget(),
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
            QApplication::postEvent(QApplication::focusWidget(),
                                    new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
            if (count == 0) postBetween();
        }
        return;
    }
    const QPointF at = QRectF(confirm.rect()).center();
    const QPointF global = confirm.mapToGlobal(at);
    // This is the order Qt gives for a double click: the second press arrives as
    // MouseButtonDblClick, not as another MouseButtonPress.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                    QEvent::MouseButtonRelease}) {
        // A release reports the buttons still held after it, hence none; the other events include
        // the left button.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QApplication::postEvent(&confirm, new QMouseEvent(type, at, global, Qt::LeftButton, held, Qt::NoModifier));
        if (type == QEvent::MouseButtonPress) continue;
        if (type == QEvent::MouseButtonRelease && held == Qt::NoButton) {
            postBetween();
            // Already queued after the first release. Clearing it keeps the second release from
            // queuing it again.
            between = nullptr;
        }
    }
}

// Two presses in one batch of window events, before the window has taken the dialog away, act once:
// one removal and one record; a second Clear History does not clear a record that came meanwhile.
TEST(RootModalLayersTest, TwoPressesInOneBatchActOnce) {
    struct Case {
        std::string name;
        Layer layer;
        const char* confirm;
    };
    const Case cases[] = {{"Move to Trash", overlayLayerOf(ModalLayer::trashConfirmation), "dialog.trash.confirm"},
                          {"reset", overlayLayerOf(ModalLayer::resetConfirmation), "dialog.reset.confirm"},
                          {"bulk step", overlayLayerOf(ModalLayer::trashConfirmation), "dialog.trash.confirm"},
                          {"Clear History", overlayLayerOf(ModalLayer::clearHistoryConfirmation), "dialog.clearHistory.confirm"}};
    for (const Case& each : cases) {
        for (const Press press : {Press::twoReturns, Press::doubleClick}) {
            SCOPED_TRACE(each.name + (press == Press::twoReturns ? ", two Returns" : ", double click"));
            // A new bench for each combination, so the record count at the end belongs to this run
            // alone.
            MainWindowBench mw;
            auto view = showActive(mw);
            std::function<void()> between;
            if (each.name == "Clear History") {
                for (const auto& record : twoHistoryRecords(mw.bench.executor->now()))
                    AppModelTestAccess::appendToHistory(*mw.model, record);
                mw.settle();
                mw.model->selectSection(AppModel::Section::history);
                mw.model->requestClearHistory();
                // Written after the clear the first press asked for.
                between = [&mw] {
                    // Queued between the presses: the first clear empties the two records, this
                    // adds one, and a second clear that took effect would leave none.
                    AppModelTestAccess::appendToHistory(*mw.model, twoHistoryRecords(mw.bench.executor->now())[0]);
                };
            } else if (each.name == "bulk step") {
                analyseCanvas(mw);
                // Two applications are queued, so the review does not end with the first one, and
                // a second press that still acted could show up as another record.
                mw.model->startBulkReview({canvas().url, twelveApplications()[3].url});
                mw.settle();
                mw.model->requestTrashConfirmation();
            } else {
                analyseCanvas(mw);
                if (each.name == "reset") {
                    mw.model->requestResetToDefaults();
                } else {
                    mw.model->requestTrashConfirmation();
                }
            }
            mw.settle();
            QWidget* dialog = view->overlays().layer(each.layer);
            ASSERT_NE(dialog, nullptr);
            auto* confirm = dialog->findChild<CVButton*>(each.confirm);
            ASSERT_NE(confirm, nullptr);
            // The two Returns go to whatever has the focus, so the confirming button must have it
            // before they are posted.
            confirm->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), confirm);

            postPresses(press, *confirm, between);
            // Delivers the batch before the executor is moved on, so the second press arrives
            // while the work started by the first may still be pending.
            QApplication::processEvents();
            for (int turn = 0; turn < 3; ++turn) {
                // Three steps of 750 ms move the executor on by 2.25 seconds, so that delayed work
                // within that span is done before the records are counted.
                mw.bench.executor->advance(750ms);
                mw.settle();
            }
            // One record in each case, reached in two ways: a removal or reset goes from none to
            // one, and a second would make two; Clear History goes from two to none to one.
            EXPECT_EQ(mw.model->historyRecords().size(), 1u);
            EXPECT_FALSE(view->overlays().isOpen(each.layer));
        }
    }
}

// Gives the published flag that opens a layer, as a reference into the model, so a test can raise
// any of them in the same way. A layer added to the enum needs its own case here, or its test
// would open Settings instead.
Published<bool>& flagOf(AppModel& model, ModalLayer layer) {
    switch (layer) {
        case ModalLayer::trashConfirmation: return model.pendingTrashConfirmation;
        case ModalLayer::resetConfirmation: return model.pendingResetConfirmation;
        case ModalLayer::putBackConfirmation: return model.pendingPutBackConfirmation;
        case ModalLayer::deleteConfirmation: return model.pendingDeleteConfirmation;
        case ModalLayer::neutralizeConfirmation: return model.pendingNeutralizeConfirmation;
        case ModalLayer::forceEmptyConfirmation: return model.pendingForceEmptyConfirmation;
        case ModalLayer::homebrewReconcileConfirmation: return model.pendingHomebrewReconcileConfirm;
        case ModalLayer::clearHistoryConfirmation: return model.pendingClearHistoryConfirmation;
        case ModalLayer::helperSetup: return model.pendingHelperSetupInfo;
        case ModalLayer::onboarding: return model.showingOnboarding;
        case ModalLayer::transparency: return model.showingSafetyInfo;
        case ModalLayer::settings: return model.showingSettings;
    }
    // Reached only by a value that matches no case; the function has to return a reference on
    // every path.
    return model.showingSettings;
}

// Every modal layer of the window: Tab stays inside it, a hand-off waits behind it, and the views
// behind it take neither keys nor clicks.
TEST(RootModalLayersTest, EveryModalLayerKeepsTheWindowBehindItStill) {
    for (std::size_t index = 0; index < modalLayerCount; ++index) {
        // The index is cast straight to the enum, which relies on the layers being numbered from
        // zero without gaps. The trace shows that number when a check fails.
        const auto modal = ModalLayer(index);
        SCOPED_TRACE(int(index));
        MainWindowBench mw;
        auto view = showActive(mw);
        const auto selected = mw.model->selectedApplicationID();
        // Without a selection at the start, the later checks that it has not changed would prove
        // little.
        ASSERT_TRUE(selected.has_value());
        // Setting the flag directly skips whatever its usual request needs, such as ticked
        // findings, so the layers can share one loop.
        AppModelTestAccess::set(flagOf(*mw.model, modal), true);
        mw.settle();
        QWidget* layer = view->overlays().layer(overlayLayerOf(modal));
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(view->overlays().topLayer(), layer);

        for (int press = 0; press < 8; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            // The layer itself may hold the focus, which covers a layer where Tab finds no control
            // to move to.
            EXPECT_TRUE(focused == layer || layer->isAncestorOf(focused)) << "Tab left the layer for " << focused;
        }

        // The hand-off must be kept, not dropped: it is queued while the selection stays as it
        // was.
        mw.model->presentForReview(twelveApplications()[5].url, false);
        mw.settle();
        EXPECT_TRUE(mw.model->queuedHandoff().has_value());
        EXPECT_EQ(mw.model->selectedApplicationID(), selected);

        // The keys are addressed to the search field itself, not to the focused control, so an
        // empty search text shows more than that the focus is elsewhere.
        QTest::keyClicks(view->findChild<QLineEdit*>("sidebar.search"), "zz");
        mw.settle();
        EXPECT_EQ(mw.model->searchText(), "");
        QListView& list = view->sidebar().list();
        const QRect row = list.visualRect(view->sidebar().rows().index(view->sidebar().rows().rowCount() - 1));
        // Through the window, as a user's click comes: whatever lies on top there takes it.
        QTest::mouseClick(view->window()->windowHandle(), Qt::LeftButton, {},
                          list.viewport()->mapTo(view->window(), row.center()));
        mw.settle();
        EXPECT_EQ(mw.model->selectedApplicationID(), selected);
    }
}

// "How it decides" is one sheet, the model's transparency layer, whether the status bar, the
// application header's (i) or Settings opens it: in one place, the keyboard on Done and kept inside,
// hand-offs held.
TEST(RootModalLayersTest, HowItDecidesIsOneLayerFromEachPlaceThatOpensIt) {
    // The assertion leaves only this lambda, so when a button is missing the test goes on and the
    // checks after it fail too. click() also does nothing on a disabled button.
    const auto click = [](RootView& view, const char* name) {
        auto* button = view.findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        button->click();
    };
    const std::vector<std::pair<const char*, std::function<void(MainWindowBench&, RootView&)>>> origins = {
        {"status bar", [&](MainWindowBench&, RootView& view) { click(view, "statusBar.howItDecides"); }},
        {"header (i)", [&](MainWindowBench&, RootView& view) { click(view, "appDetail.transparency"); }},
        {"Settings",
         [&](MainWindowBench& mw, RootView& view) {
             // Settings must be open and settled first, because its button is looked up by name
             // among the view's children.
             mw.model->openSettings();
             mw.settle();
             click(view, "settings.safety");
         }},
    };
    // Filled by the first origin and compared with each later one; for the first origin the
    // comparison is with itself.
    std::optional<QRect> firstPlace;
    for (const auto& [origin, open] : origins) {
        SCOPED_TRACE(origin);
        MainWindowBench mw;
        auto view = showActive(mw);
        const auto selected = mw.model->selectedApplicationID();
        open(mw, *view);
        mw.settle();

        EXPECT_TRUE(mw.model->showingSafetyInfo());
        // findChildren() also counts hidden widgets, so a second sheet kept out of sight would
        // fail this.
        EXPECT_EQ(view->findChildren<TransparencySheet*>().size(), 1);
        QWidget* layer = view->overlays().layer(overlayLayerOf(ModalLayer::transparency));
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(view->overlays().topLayer(), layer);
        auto* sheet = layer->findChild<TransparencySheet*>();
        ASSERT_NE(sheet, nullptr);
        // Measured relative to the view, so the place does not depend on where the window is on
        // the screen.
        const QRect place(sheet->mapTo(view.get(), QPoint()), sheet->size());
        if (!firstPlace) firstPlace = place;
        EXPECT_EQ(place, *firstPlace);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), "transparency.done");
        for (int press = 0; press < 6; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_TRUE(layer->isAncestorOf(QApplication::focusWidget())) << "Tab left the sheet";
        }

        mw.model->presentForReview(twelveApplications()[5].url, false);
        mw.settle();
        EXPECT_TRUE(mw.model->queuedHandoff().has_value());
        EXPECT_EQ(mw.model->selectedApplicationID(), selected);
        // The waiting hand-off must not close the sheet by itself; it stays until Done is clicked.
        EXPECT_TRUE(sheet->isVisible());

        click(*view, "transparency.done");
        mw.settle();
        EXPECT_FALSE(mw.model->showingSafetyInfo());
        EXPECT_FALSE(mw.model->queuedHandoff().has_value()) << "the held hand-off goes through once the sheet is closed";
    }
}

}  // namespace
}  // namespace corvanta
