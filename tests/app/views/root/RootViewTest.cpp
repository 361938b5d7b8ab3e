/*
 * Drives a whole root window on a bench model and checks that the two stay in step, from the
 * widget tree and sidebar to drops, layers, keyboard focus and the splitter. Input comes as
 * synthetic events, model calls or direct writes to model fields, and settle() lets the window
 * catch up before the checks. Where the route of an event matters, it goes to the window handle,
 * so that Qt picks the receiver by position or focus. Tests that analyze an application first
 * store a snapshot under its path in the bench analyzer.
 */
#include "app/views/root/RootLayers.h"
#include "app/views/root/RootView.h"

#include "app/views/design/buttons/CVButton.h"
#include "app/views/detail/TransparencySheet.h"
#include "app/views/root/WindowBridges.h"
#include "app/views/sidebar/SidebarSearchField.h"
#include "app/views/sidebar/SidebarView.h"
#include "testing/BundleBuilder.h"
#include "testing/FindingsFixture.h"
#include "app/views/trash/LeftoversListView.h"
#include "app/views/trash/LeftoversView.h"
#include "tests/app/kit/DialogFixtures.h"
#include "tests/app/kit/DoubleClickInterval.h"
#include "tests/app/kit/TrashGallery.h"
#include "tests/app/kit/MainWindowGallery.h"
#include "tests/app/kit/UiDump.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using Section = AppModel::Section;
using Layer = OverlayHost::Layer;

// A dialog stand-in that closes on Escape.
class ClosingLayer : public QWidget {
public:
    explicit ClosingLayer(std::function<void()> close) : close_(std::move(close)) {}

protected:
    // The base class isn't called, so other keys stay accepted and end here instead of passing on
    // to the parent widget.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) close_();
    }

private:
    // The layer doesn't hide or delete itself; it only asks through this function. It is called
    // without a check, so it must not be empty.
    std::function<void()> close_;
};

class RootViewTest : public ::testing::Test {
protected:
    // A test can pass flows to put its own widgets into chosen layers, as the Escape test does
    // with ClosingLayer. The default replaces nothing.
    std::unique_ptr<RootView> show(RootView::Flows flows = {}) { return mw.showRootView(std::move(flows)); }

    void settle() { mw.settle(); }

    // Headers and tools are skipped. The result holds row identifiers such as
    // "sidebar.app.Lumen.app", in the order of the rows, so a comparison checks the order as well
    // as the filter.
    static QStringList sidebarApplications(const RootView& view) {
        const SidebarListModel& rows = view.sidebar().rows();
        QStringList names;
        for (int row = 0; row < rows.rowCount(); ++row) {
            if (rows.kindAt(row) == SidebarListModel::RowKind::application)
                names << rows.index(row).data(SidebarListModel::IdentifierRole).toString();
        }
        return names;
    }

    // Clicks the sidebar row of `item` right of its text, as a user would.
    void clickRow(RootView& view, const SidebarItem& item) {
        QListView& list = view.sidebar().list();
        // visualRect() answers in viewport coordinates, which is why the viewport gets the click.
        // The item must have a row under the current filter and be scrolled into view, or the
        // click misses it.
        const QRect rect = list.visualRect(view.sidebar().rows().index(view.sidebar().rows().rowOf(item)));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 4, rect.center().y()));
        settle();
    }

    // Each sidebar row as its identifier, text, version and tooltip, one a line, quoted as uiDump quotes.
    static QString sidebarRowsDump(const RootView& view) {
        const SidebarListModel& rows = view.sidebar().rows();
        const auto quoted = [](QString text) {
            // Backslashes are doubled first. Done last, this would also double those just added,
            // and a line break would come out as two backslashes and an n.
            text.replace('\\', "\\\\").replace('"', "\\\"").replace('\n', "\\n");
            return '"' + text + '"';
        };
        QString dump;
        for (int row = 0; row < rows.rowCount(); ++row) {
            const QModelIndex index = rows.index(row);
            dump += '#' + index.data(SidebarListModel::IdentifierRole).toString() + ' ' + quoted(index.data().toString());
            // A row with no version gets no version field at all, as Inkwell shows in the expected
            // text. An empty tooltip is left out in the same way, so a header line ends after its
            // name.
            if (const QVariant version = index.data(SidebarListModel::VersionRole); version.isValid())
                dump += " version=" + version.toString();
            if (const QString tip = index.data(Qt::ToolTipRole).toString(); !tip.isEmpty()) dump += " tooltip=" + quoted(tip);
            dump += '\n';
        }
        return dump;
    }

    // Plays a drag entering the window and then the drop, both sent straight to the view.
    // sendEvent() returns after the event is handled, so the highlight can be checked without
    // settling. The highlight is expected for every list of URLs a test passes, even one the model
    // is then not to act on.
    static void drop(RootView& view, const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &enter);
        EXPECT_TRUE(view.findChild<QWidget*>("root.dropHighlight")->isVisible());
        QDropEvent dropped(QPointF(400, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &dropped);
        EXPECT_FALSE(view.findChild<QWidget*>("root.dropHighlight")->isVisible());
    }

    // Outlives the view that a test holds in a local, since the fixture goes away after the test
    // body has returned.
    MainWindowBench mw;
};

TEST_F(RootViewTest, WindowShowsToolbarSidebarEmptyStateAndStatusBar) {
    auto view = show();
    // The empty state appears only with no application selected, so a selection made while the
    // window started must be cleared first.
    AppModelTestAccess::set(mw.model->selectedApplicationID, std::nullopt);
    settle();
    // Indentation shows nesting, so a changed object name, text, tooltip or parent alters this
    // dump. Its order isn't the order on screen: root.detail is listed before the sidebar, though
    // the splitter's first size is the sidebar's.
    EXPECT_EQ(uiDump(*view).toStdString(),
              "corvanta::RootView #rootView\n"
              "  QWidget #toolbar\n"
              "    QWidget #toolbar.wordmark\n"
              "      corvanta::AppIconView\n"
              "      corvanta::TintedLabel \"Corvanta\"\n"
              "    QWidget #toolbar.actions\n"
              "      corvanta::CVButton #toolbar.rescan \"Rescan\" symbol=arrow.clockwise tooltip=\"Rescan the applications installed on this Mac.\"\n"
              "        corvanta::FirstClickCatcher\n"
              "      corvanta::CVButton #toolbar.settings \"Settings\" symbol=gearshape.fill tooltip=\"Settings - Finder right-click, removing apps without extra password prompts, leftover watching, developer files, and updates.\"\n"
              "        corvanta::FirstClickCatcher\n"
              "  QSplitter #root.split\n"
              "    QWidget #root.detail\n"
              "      corvanta::PaneEmptyState #root.emptyState tooltip=\"Drag any application onto this window to analyze what it installed - nothing is deleted without your review.\"\n"
              "        corvanta::SymbolLabel symbol=shippingbox\n"
              "        corvanta::TintedLabel \"Select an Application\"\n"
              "        corvanta::TintedLabel \"Choose an app from the sidebar, or drag any app onto this window to uninstall it.\"\n"
              "    corvanta::SidebarView #sidebar\n"
              "      corvanta::SidebarSearchField #sidebar.searchBox\n"
              "        corvanta::SymbolLabel symbol=magnifyingglass\n"
              "        QLineEdit #sidebar.search\n"
              "      QListView #sidebar.list\n"
              "        QWidget #qt_scrollarea_viewport\n"
              "        QWidget #qt_scrollarea_vcontainer\n"
              "          QScrollBar\n"
              "    QSplitterHandle #qt_splithandle_root.detail\n"
              "  corvanta::HairlineDivider #root.divider\n"
              "  corvanta::StatusBar #statusBar\n"
              "    corvanta::ElidingLabel #statusBar.message \"Found 12 applications.\" tooltip=\"Found 12 applications.\"\n"
              "    QAbstractButton #statusBar.howItDecides \"How it decides\" tooltip=\"How Corvanta decides what's safe to remove.\"\n"
              "      corvanta::SymbolLabel symbol=info.circle\n"
              "      corvanta::TintedLabel \"How it decides\"\n"
              "    corvanta::TintedLabel #statusBar.trashOnly \"Trash only • no automatic deletion\" tooltip=\"Corvanta only moves explicitly selected items to the macOS Trash.\"\n");
    // The list's rows aren't widgets and so are missing from the dump above; they are read from
    // the row model instead. Two applications cover missing data: Inkwell has no version and
    // Drafts Folder has no bundle identifier.
    EXPECT_EQ(sidebarRowsDump(*view).toStdString(),
              "#sidebar.header.tools \"Tools\"\n"
              "#sidebar.tool.bulk \"Bulk Uninstall\" tooltip=\"Uninstall several apps in one pass, reviewing each app's files before it is moved to the Trash. No app is removed without your explicit per-app confirmation.\"\n"
              "#sidebar.tool.orphans \"Possible Orphans\" tooltip=\"Find files left behind by apps that are no longer installed. Nothing is selected for you; every result needs your review.\"\n"
              "#sidebar.tool.trash \"Manage Trash\" tooltip=\"Manage everything in your Trash. Items the system owns (from admin installs or uninstalls) are marked System-owned - macOS won't let you empty or restore those without a password. Nothing changes until you choose.\"\n"
              "#sidebar.tool.history \"Uninstall History\" tooltip=\"Review what Corvanta moved to Trash, what failed, and what remained afterward.\"\n"
              "#sidebar.header.applications \"Applications\"\n"
              "#sidebar.app.Archive Utility Pro.app \"Archive Utility Pro\" version=4.2 tooltip=\"Archive Utility Pro\\ncom.example.archiver\\n/Applications/Archive Utility Pro.app\"\n"
              "#sidebar.app.Bluebird.app \"Bluebird\" version=2.0.1 tooltip=\"Bluebird\\ncom.example.bluebird\\n/Applications/Bluebird.app\"\n"
              "#sidebar.app.Canvas Studio.app \"Canvas Studio\" version=11.3 tooltip=\"Canvas Studio\\ncom.example.canvas\\n/Applications/Canvas Studio.app\"\n"
              "#sidebar.app.Drafts Folder.app \"Drafts Folder\" version=1.0 tooltip=\"Drafts Folder\\nNo bundle identifier\\n/Applications/Drafts Folder.app\"\n"
              "#sidebar.app.Inkwell.app \"Inkwell\" tooltip=\"Inkwell\\ncom.example.inkwell\\n/Applications/Inkwell.app\"\n"
              "#sidebar.app.Lumen.app \"Lumen\" version=3.14 tooltip=\"Lumen\\ncom.example.lumen\\n/Applications/Lumen.app\"\n"
              "#sidebar.app.Metronome.app \"Metronome\" version=0.9 tooltip=\"Metronome\\ncom.example.metronome\\n/Applications/Metronome.app\"\n"
              "#sidebar.app.Quill.app \"Quill\" version=7.1 tooltip=\"Quill\\ncom.example.codeeditor\\n/Applications/Quill.app\"\n"
              "#sidebar.app.Sketchbook.app \"Sketchbook\" version=5.5 tooltip=\"Sketchbook\\ncom.example.sketchbook\\n/Applications/Sketchbook.app\"\n"
              "#sidebar.app.Text Editor.app \"Text Editor\" version=1.8 tooltip=\"Text Editor\\ncom.example.texteditor\\n/Applications/Text Editor.app\"\n"
              "#sidebar.app.Voyager.app \"Voyager\" version=12.0 tooltip=\"Voyager\\ncom.example.voyager\\n/Applications/Voyager.app\"\n"
              "#sidebar.app.Zephyr Mail.app \"Zephyr Mail\" version=2024.1 tooltip=\"Zephyr Mail\\ncom.example.zephyr\\n/Applications/Zephyr Mail.app\"\n");
    // The description wraps and shows all of its lines.
    const auto labels = view->findChild<QWidget*>("root.emptyState")->findChildren<QLabel*>();
    // The description is taken as the last label of the empty state. The next assertion catches a
    // change in the order of the labels.
    const QLabel* description = labels.back();
    ASSERT_TRUE(description->text().startsWith("Choose an app"));
    // heightForWidth() is the height the wrapped text needs at the present width, so a label at
    // least that tall cuts off no line.
    EXPECT_GE(description->height(), description->heightForWidth(description->width()));
    // More than one line's height must be needed, or the check above would also pass for text that
    // never wraps.
    EXPECT_GT(description->heightForWidth(description->width()), description->fontMetrics().height());
}

TEST_F(RootViewTest, TypingFiltersTheSidebarThroughTheModelAndCodeUpdatesTheFieldWithoutEcho) {
    auto view = show();
    EXPECT_EQ(sidebarApplications(*view).size(), 12);
    QLineEdit* field = view->findChild<QLineEdit*>("sidebar.search");
    QTest::keyClicks(field, "editor");
    settle();
    EXPECT_EQ(mw.model->searchText(), "editor");
    // Identifiers are searched as well as names: Quill matches only through
    // com.example.codeeditor, Text Editor through its name too.
    EXPECT_EQ(sidebarApplications(*view), (QStringList{"sidebar.app.Quill.app", "sidebar.app.Text Editor.app"}));
    EXPECT_TRUE(view->findChild<QWidget*>("sidebar.search.clear")->isVisible());

    // Counting starts after the typing, so only later writes are seen. If the field wrote the new
    // text back to the model, the count would go above 1.
    int writes = 0;
    auto counting = mw.model->observeWillChange([&] { ++writes; });
    AppModelTestAccess::set(mw.model->searchText, "lum");
    settle();
    EXPECT_EQ(field->text(), "lum");
    EXPECT_EQ(writes, 1);  // the model's own write; the field wrote nothing back
    EXPECT_EQ(sidebarApplications(*view), QStringList{"sidebar.app.Lumen.app"});

    // The clear button has to empty the model's text and not just the field, which is what brings
    // all 12 applications back.
    QTest::mouseClick(view->findChild<QWidget*>("sidebar.search.clear"), Qt::LeftButton);
    settle();
    EXPECT_EQ(mw.model->searchText(), "");
    EXPECT_FALSE(view->findChild<QWidget*>("sidebar.search.clear")->isVisible());
    EXPECT_EQ(sidebarApplications(*view).size(), 12);
}

TEST_F(RootViewTest, ARowSelectsOnAClickReadsAsSelectedAndIsTheOnlyOneHighlighted) {
    auto view = show();
    const SidebarListModel& rows = view->sidebar().rows();
    const auto lumen = SidebarItem::app(FileURL::directory("/Applications/Lumen.app"));
    const auto trash = SidebarItem::tool(SidebarItem::Kind::leftovers);
    clickRow(*view, lumen);
    EXPECT_EQ(mw.model->selectedApplicationID()->path, "/Applications/Lumen.app");
    EXPECT_NE(view->findChild<QWidget*>("appDetail"), nullptr);
    // The list's accessible interface is kept for the whole test, but its rows are asked for again
    // after the second click, so that the states read are current.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view->sidebar().list());
    ASSERT_NE(list, nullptr);
    // The list has one column and no header, so a row's number is also its index among the
    // accessible children.
    QAccessibleInterface* row = list->child(rows.rowOf(lumen));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(QAccessible::Name), "Lumen");
    EXPECT_EQ(row->text(QAccessible::Description), "Lumen\ncom.example.lumen\n/Applications/Lumen.app");
    EXPECT_TRUE(row->state().selected);

    clickRow(*view, trash);
    EXPECT_EQ(mw.model->selectedSection(), Section::leftovers);
    EXPECT_FALSE(list->child(rows.rowOf(lumen))->state().selected);
    EXPECT_TRUE(list->child(rows.rowOf(trash))->state().selected);
    // The two state checks look at two rows only. Comparing the whole list of selected rows shows
    // that no third row is highlighted.
    EXPECT_EQ(rows.selectedRows(), std::vector<int>{rows.rowOf(trash)});
    EXPECT_NE(view->findChild<QWidget*>("trash.view"), nullptr);
}

TEST_F(RootViewTest, ADropReviewsTheFirstLocalFileOnly) {
    const std::string dropped = mw.bench.home.path() + "/Dropped.app";
    // The bundle has to exist on disk, because the accepted drop further down makes the model look
    // at this path.
    BundleBuilder(dropped).identifier("com.example.dropped").name("Dropped").build();
    auto view = show();
    // Both values are kept so that the refused drop can be shown to change neither the selection
    // nor the status message.
    const auto selectedBefore = mw.model->selectedApplicationID();
    const auto statusBefore = mw.model->statusMessage();

    // The usable file comes second on purpose: the remote URL in front must refuse the whole drop.
    drop(*view, {QUrl("https://example.com/Dropped.app"), QUrl::fromLocalFile(QString::fromStdString(dropped))});
    settle();
    EXPECT_EQ(mw.model->selectedApplicationID(), selectedBefore);
    EXPECT_EQ(mw.model->statusMessage(), statusBefore);

    // Two local files are dropped and the first one wins, although Lumen is a listed application
    // as well.
    drop(*view, {QUrl::fromLocalFile(QString::fromStdString(dropped)), QUrl::fromLocalFile("/Applications/Lumen.app")});
    settle();
    ASSERT_TRUE(mw.model->selectedApplicationID().has_value());
    EXPECT_EQ(mw.model->selectedApplicationID()->path, dropped);
    EXPECT_NE(view->findChild<QWidget*>("appDetail"), nullptr);
    EXPECT_EQ(view->findChild<QWidget*>("root.emptyState"), nullptr);

    // A local folder passes the URL check and reaches the model, which refuses it with a message.
    // The remote URL above was refused without one.
    drop(*view, {QUrl::fromLocalFile(QString::fromStdString(mw.bench.home.path()))});
    settle();
    EXPECT_EQ(mw.model->statusMessage(), "That isn't an application bundle.");
}

TEST_F(RootViewTest, EscapeClosesOnlyTheTopModelLayer) {
    RootView::Flows flows;
    for (const Layer layer : {overlayLayerOf(ModalLayer::trashConfirmation), overlayLayerOf(ModalLayer::helperSetup)}) {
        flows.layers[layer] = [](std::function<void()> close) { return new ClosingLayer(std::move(close)); };
    }
    auto view = show(std::move(flows));
    // Both flags are on together. The helper setup lies higher in the layer order, so it is the
    // top layer and the one that Escape may close.
    AppModelTestAccess::set(mw.model->pendingTrashConfirmation, true);
    AppModelTestAccess::set(mw.model->pendingHelperSetupInfo, true);
    settle();
    EXPECT_EQ(view->overlays().topLayer(), view->overlays().layer(overlayLayerOf(ModalLayer::helperSetup)));
    // One press must close one layer. The key goes to the search field behind both, so the window
    // has to hand it to the top layer.
    QTest::keyClick(view->findChild<QLineEdit*>("sidebar.search"), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(mw.model->pendingHelperSetupInfo());
    EXPECT_TRUE(mw.model->pendingTrashConfirmation());
    EXPECT_EQ(view->overlays().topLayer(), view->overlays().layer(overlayLayerOf(ModalLayer::trashConfirmation)));
}

TEST_F(RootViewTest, TheSafetySheetClosesWithEscapeAndClearsItsFlag) {
    auto view = show();
    mw.model->showSafetyInfo();
    settle();
    // The model's showingSafetyInfo flag and the transparency layer stand for the same sheet, so
    // Escape has to end both.
    ASSERT_TRUE(view->overlays().isOpen(overlayLayerOf(ModalLayer::transparency)));
    QTest::keyClick(view->findChild<QLineEdit*>("sidebar.search"), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(mw.model->showingSafetyInfo());
    EXPECT_FALSE(view->overlays().isOpen(overlayLayerOf(ModalLayer::transparency)));
}

TEST_F(RootViewTest, EscapeClosesTheTransparencySheetFromEveryOrigin) {
    auto view = show();
    settle();
    const auto sheetShown = [&view] {
        // A widget closed with deleteLater() is still found by findChild() until its deferred
        // delete is handled. Flushing those events first keeps a closed sheet from being taken for
        // an open one.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto* sheet = view->findChild<TransparencySheet*>();
        return sheet != nullptr && sheet->isVisible();
    };
    const auto escape = [&] {
        QTest::keyClick(view->findChild<QLineEdit*>("sidebar.search"), Qt::Key_Escape);
        settle();
    };

    // The first origin is the status bar, which needs no selected application.
    view->findChild<QAbstractButton*>("statusBar.howItDecides")->click();
    settle();
    ASSERT_TRUE(sheetShown());
    escape();
    EXPECT_FALSE(sheetShown());

    // The second origin is a button in the application detail, so an application must be selected
    // before that button exists.
    mw.model->selectApplication(mw.model->applications().front().url);
    settle();
    auto* information = view->findChild<QAbstractButton*>("appDetail.transparency");
    ASSERT_NE(information, nullptr);
    information->click();
    settle();
    ASSERT_TRUE(sheetShown());
    escape();
    EXPECT_FALSE(sheetShown());

    // The third origin is the model's own call, and for this one the flag is checked as well as
    // the sheet.
    mw.model->showSafetyInfo();
    settle();
    ASSERT_TRUE(sheetShown());
    escape();
    EXPECT_FALSE(sheetShown());
    EXPECT_FALSE(mw.model->showingSafetyInfo());
}

// The timer must be gone when the dialog isn't pending, not just stopped, hence the null checks
// before and after. While the dialog is pending, it runs at 1000 milliseconds, one tick a second.
TEST_F(RootViewTest, TheSetupTickExistsOnlyWhileTheSetupDialogIsPending) {
    auto view = show();
    EXPECT_EQ(view->helperSetupTick(), nullptr);
    AppModelTestAccess::set(mw.model->pendingHelperSetupInfo, true);
    settle();
    ASSERT_NE(view->helperSetupTick(), nullptr);
    EXPECT_EQ(view->helperSetupTick()->interval(), 1000);
    EXPECT_TRUE(view->helperSetupTick()->isActive());
    AppModelTestAccess::set(mw.model->pendingHelperSetupInfo, false);
    settle();
    EXPECT_EQ(view->helperSetupTick(), nullptr);
}

TEST_F(RootViewTest, RescanAndSettingsFollowTheSectionAndTheModel) {
    auto view = show();
    auto* rescan = view->findChild<CVButton*>("toolbar.rescan");
    // History has no rescan of its own, so the button is disabled even though the model is idle.
    mw.model->selectSection(Section::history);
    settle();
    EXPECT_FALSE(rescan->isEnabled());
    EXPECT_EQ(rescan->toolTip(), "Rescan the current view.");
    EXPECT_NE(view->findChild<QWidget*>("history.view"), nullptr);
    // This section does have a rescan, so from here on a disabled button can only be due to
    // isWorking.
    mw.model->selectSection(Section::applications);
    AppModelTestAccess::set(mw.model->isWorking, true);
    settle();
    EXPECT_FALSE(rescan->isEnabled());
    AppModelTestAccess::set(mw.model->isWorking, false);
    settle();
    // Discovery may already have run when the window started, so the click is measured as one call
    // more than this count.
    const int discoveries = mw.bench.discovery->calls;
    QTest::mouseClick(rescan, Qt::LeftButton);
    settle();
    EXPECT_EQ(mw.bench.discovery->calls, discoveries + 1);
    // The second click follows at once and must not switch settings off again.
    QTest::mouseClick(view->findChild<CVButton*>("toolbar.settings"), Qt::LeftButton);
    QTest::mouseClick(view->findChild<CVButton*>("toolbar.settings"), Qt::LeftButton);
    EXPECT_TRUE(mw.model->showingSettings());
}

// A click where the user sees `widget`, delivered through the window as the platform would.
void clickThroughWindow(QWidget& widget) {
    QWidget* window = widget.window();
    const QPoint at = widget.mapTo(window, widget.rect().center());
    // A click sent to the native window leaves it to Qt to find the widget at that point, so
    // anything lying over the target would get the click instead. The window must have been shown,
    // since windowHandle() is null before the native window exists.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
}

TEST_F(RootViewTest, AResultCardLeavesRescanAndSettingsReachable) {
    auto view = show();
    settle();
    AppModelTestAccess::set(mw.model->removalOutcome, removalOutcome(1, 1));
    settle();
    ASSERT_TRUE(view->overlays().isOpen(noticeLayer));
    auto* rescan = view->findChild<CVButton*>("toolbar.rescan");
    auto* settings = view->findChild<CVButton*>("toolbar.settings");
    // The card's scrim starts below the toolbar.
    EXPECT_EQ(view->overlays().layer(noticeLayer)->geometry().top(), RootView::toolbarHeight);
    // childAt() gives the innermost child at the point that takes the mouse. Getting the button
    // itself means that the card's layer doesn't cover it.
    EXPECT_EQ(view->childAt(rescan->mapTo(view.get(), rescan->rect().center())), rescan);

    const int discoveries = mw.bench.discovery->calls;
    clickThroughWindow(*rescan);
    settle();
    EXPECT_FALSE(mw.model->removalOutcome().has_value());  // the card is cleared ...
    EXPECT_EQ(mw.bench.discovery->calls, discoveries + 1);  // ... and the scan runs
    EXPECT_FALSE(view->overlays().isOpen(noticeLayer));

    // The rescan cleared the first card, so another is put up to try Settings under the same
    // conditions.
    AppModelTestAccess::set(mw.model->removalOutcome, removalOutcome(1, 1));
    settle();
    clickThroughWindow(*settings);
    settle();
    EXPECT_TRUE(mw.model->showingSettings());
}

// The keyboard starts in the content and, whatever takes it from under it (a pane replaced, Rescan
// disabled, a layer closed), comes back there rather than to the toolbar's next button.
TEST_F(RootViewTest, TheKeyboardComesBackToTheContent) {
    const auto canvas = twelveApplications()[2];
    // The bench analyzer looks snapshots up by path, so this one must be in place before
    // analyzeSelected() runs.
    mw.bench.analyzer->snapshots[canvas.url.path] = testing::detailFixtureSnapshot(canvas);
    auto view = show();
    // Qt reports a focus widget only for an active window, so the focus checks mean nothing until
    // the window is active.
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // The focus may be on the detail pane or on any widget inside it. The pane is fetched on each
    // call because selecting an application replaces it.
    const auto expectInContent = [&view](const char* after) {
        QWidget* focused = QApplication::focusWidget();
        EXPECT_TRUE(focused != nullptr && (focused == view->detail() || view->detail()->isAncestorOf(focused)))
            << after << ": " << (focused != nullptr ? focused->objectName().toStdString() : "nothing");
    };
    expectInContent("the window opening");

    // Tabbed to Rescan, which an analysis disables while it runs.
    view->findChild<CVButton*>("toolbar.rescan")->setFocus(Qt::TabFocusReason);
    mw.model->selectApplication(canvas.url);
    mw.model->analyzeSelected();
    // Events are handled just once here, to look at the focus while the analysis still runs and
    // Rescan is disabled. The settle() below then lets it finish, and the focus is checked again.
    QApplication::processEvents();
    expectInContent("Rescan disabled by an analysis");
    settle();
    expectInContent("an analysis");

    // The confirmation is about selected findings, so the removable ones are selected before it is
    // requested.
    mw.model->selectAllRemovable();
    settle();
    mw.model->requestTrashConfirmation();
    settle();
    QWidget* dialog = view->overlays().layer(overlayLayerOf(ModalLayer::trashConfirmation));
    ASSERT_NE(dialog, nullptr);
    {
        // A click of its own, not the second of the double click that raised the dialog.
        const DoubleClickInterval noDoubleClick(0);
        // The point is 8 pixels in from the layer's lower left corner, on the dimmed part and away
        // from the dialog's box. It goes through the window handle, so the focus moves as it would
        // for a real click.
        QTest::mouseClick(view->window()->windowHandle(), Qt::LeftButton, {},
                          dialog->mapTo(view->window(), QPoint(8, dialog->height() - 8)));
    }
    settle();
    // The layer must really have closed, or the focus check after it would describe the wrong
    // state.
    ASSERT_FALSE(mw.model->pendingTrashConfirmation());
    expectInContent("a click on the dimmed background");

    AppModelTestAccess::set(mw.model->removalOutcome, removalOutcome(1, 0));
    settle();
    ASSERT_TRUE(view->overlays().isOpen(noticeLayer));
    // Sent to the window and not to a chosen widget, so the key goes wherever the focus is while
    // the card is open.
    QTest::keyClick(view->window()->windowHandle(), Qt::Key_Escape);
    settle();
    ASSERT_FALSE(view->overlays().isOpen(noticeLayer));
    expectInContent("a result card");
}

TEST_F(RootViewTest, AfterEscapeClosesACardInTheTrashManagerTheNextClickSelectsARow) {
    // Chosen before the window is built, so that the window opens on the trash manager.
    mw.model->selectSection(Section::leftovers);
    auto view = show();
    settle();
    // The scan result is written straight into the model, so the rows come from the fixture and
    // not from a real Trash.
    AppModelTestAccess::set(mw.model->leftovers, LeftoversScanState::scanned({twelveTrashRows(mw.bench.trashFolder(), mw.bench.executor->now())}));
    settle();
    auto* trash = view->findChild<LeftoversView*>();
    ASSERT_NE(trash, nullptr);
    auto& list = trash->list();
    // The first row is selected before the card opens, so the later click has a selection to
    // replace.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(0, 0)).center());
    settle();
    // Even an empty put-back result raises the card, which is all that is needed here.
    AppModelTestAccess::set(mw.model->putBackResult, PutBackResult{});
    settle();
    ASSERT_TRUE(view->overlays().isOpen(noticeLayer));
    QTest::keyClick(view->window()->windowHandle(), Qt::Key_Escape);
    settle();
    ASSERT_FALSE(view->overlays().isOpen(noticeLayer));

    const QRect second = list.visualRect(list.model()->index(1, 0));
    const QPoint at = list.viewport()->mapTo(view->window(), second.center());
    // Sent through the window handle, so a layer that stayed behind over the list, or a click
    // spent only on getting the focus back, would leave the second row unselected.
    QTest::mouseClick(view->window()->windowHandle(), Qt::LeftButton, {}, at);
    settle();
    // arranged() is in the order shown, so its entry 1 is the row just clicked. The set must hold
    // that row alone, which means that the first row was deselected.
    EXPECT_EQ(trash->selection().selectedIDs, RowIDs{std::string(trash->arranged()[1].id())});
}

// An open confirmation owns the keyboard: its default button has the focus, Tab and Shift+Tab stay
// inside it, and a key sent to the findings behind it changes nothing.
TEST_F(RootViewTest, AnOpenConfirmationKeepsTheKeyboard) {
    const auto canvas = twelveApplications()[2];
    mw.bench.analyzer->snapshots[canvas.url.path] = testing::detailFixtureSnapshot(canvas);
    auto view = show();
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    mw.model->selectApplication(canvas.url);
    mw.model->analyzeSelected();
    settle();
    mw.model->selectAllRemovable();
    settle();
    QList<QAbstractButton*> ticks;
    // The search by name also finds hidden and disabled ticks. Those can't take the focus and
    // would make the checks below pass for the wrong reason.
    for (auto* tick : view->findChildren<QAbstractButton*>("findingRow.tick")) {
        if (tick->isVisible() && tick->isEnabled()) ticks << tick;
    }
    ASSERT_FALSE(ticks.isEmpty());
    // The focus starts on a finding behind the dialog, so the dialog has to take it away when it
    // opens.
    ticks.front()->setFocus(Qt::TabFocusReason);
    // Kept to show later that neither the keys sent behind the dialog nor Cancel changed what is
    // selected.
    const auto selection = mw.model->selectedFindingIDs();

    mw.model->requestTrashConfirmation();
    settle();
    QWidget* dialog = view->overlays().layer(overlayLayerOf(ModalLayer::trashConfirmation));
    ASSERT_NE(dialog, nullptr);
    auto* cancel = dialog->findChild<CVButton*>("dialog.trash.cancel");
    auto* confirm = dialog->findChild<CVButton*>("dialog.trash.confirm");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), confirm) << "the default button shows the keyboard focus";
    const QString message = dialog->findChild<QLabel*>("dialog.trash.message")->text();

    // Going backwards can arrive as Tab with Shift or as Backtab, the key Qt usually makes of
    // Shift+Tab. Both forms must stay inside the dialog.
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Tab, Qt::ShiftModifier}, {Qt::Key_Backtab, Qt::ShiftModifier}};
    for (const auto& [key, modifiers] : keys) {
        // A set, because eight presses may go round the dialog more than once. It only matters
        // that both buttons were reached.
        std::set<QWidget*> reached;
        for (int press = 0; press < 8; ++press) {
            // The receiver is looked up again for each press, since the press before it may have
            // moved the focus.
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            QWidget* focused = QApplication::focusWidget();
            EXPECT_TRUE(dialog->isAncestorOf(focused)) << "key " << key << " left the dialog for " << focused;
            reached.insert(focused);
        }
        EXPECT_TRUE(reached.contains(cancel) && reached.contains(confirm)) << "key " << key;
    }

    // Space and a tick's own keys sent to the rows behind the dialog do nothing.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Tab, Qt::Key_A}) QTest::keyClick(ticks.front(), key);
    settle();
    // The selection, the pending flag and the message must all be as they were: a key that got
    // through could have ticked a finding, closed the dialog or changed its text.
    EXPECT_EQ(mw.model->selectedFindingIDs(), selection);
    EXPECT_TRUE(mw.model->pendingTrashConfirmation());
    EXPECT_EQ(dialog->findChild<QLabel*>("dialog.trash.message")->text(), message);
    EXPECT_TRUE(dialog->isAncestorOf(QApplication::focusWidget()));

    // Space presses the focused button of the dialog itself.
    cancel->setFocus(Qt::TabFocusReason);
    // Cancel has the focus although Confirm is the default button, so Space must press the focused
    // one.
    QTest::keyClick(cancel, Qt::Key_Space);
    settle();
    EXPECT_FALSE(mw.model->pendingTrashConfirmation());
    EXPECT_EQ(mw.model->selectedFindingIDs(), selection);
    // Confirming would also close the dialog, so the idle model is what tells the two buttons
    // apart.
    EXPECT_FALSE(mw.model->isWorking()) << "nothing was moved";
}

// The findings' Reset control follows the model's rule and opens the model's reset confirmation.
TEST_F(RootViewTest, TheFindingsResetControlRunsTheModelsResetRequest) {
    const auto canvas = twelveApplications()[2];
    AnalysisSnapshot analysed = testing::detailFixtureSnapshot(false);
    // The fixture's snapshot is made without this application, so its URL is replaced to match the
    // one that is selected.
    analysed.appURL = canvas.url;
    mw.bench.analyzer->snapshots[canvas.url.path] = analysed;
    auto view = show();
    mw.model->selectApplication(canvas.url);
    mw.model->analyzeSelected();
    settle();
    auto* reset = view->findChild<CVButton*>("findings.reset");
    ASSERT_NE(reset, nullptr);
    ASSERT_TRUE(reset->isVisible());

    QTest::mouseClick(reset, Qt::LeftButton);
    settle();
    EXPECT_TRUE(mw.model->pendingResetConfirmation());
    // Collected into a set, as the order in which the model lists its reset targets doesn't matter
    // for the comparison.
    std::set<std::string> targets;
    for (const auto& finding : mw.model->resetToDefaultsTargets()) targets.insert(finding.id);
    // Without this check, an empty target list would equal an empty selection and the next line
    // would show nothing.
    EXPECT_FALSE(targets.empty());
    EXPECT_EQ(mw.model->selectedFindingIDs(), targets);

    // The open confirmation is ended first, so that the last check sees the findings pane without
    // a dialog over it.
    mw.model->cancelResetToDefaults();
    // Only the running flag differs from the snapshot shown before, so the control's disappearance
    // is due to that. The button is hidden and not deleted, which is why the same pointer is still
    // used.
    analysed.isApplicationRunning = true;
    AppModelTestAccess::set(mw.model->snapshot, analysed);
    settle();
    EXPECT_FALSE(reset->isVisible()) << "no reset while the application runs";
}

TEST_F(RootViewTest, TheSidebarKeepsItsWidthUnlessTheUserDragsIt) {
    auto view = show();
    settle();
    QSplitter& split = view->split();
    // The sidebar is the splitter's first pane, so sizes().first() is its width throughout this
    // test.
    EXPECT_EQ(split.sizes().first(), RootView::sidebarIdealWidth);
    view->resize(1400, 760);
    settle();
    EXPECT_EQ(split.sizes().first(), RootView::sidebarIdealWidth);
    // Sizes set from code don't count as the user's choice: after the next resize the sidebar must
    // be back at its ideal width.
    split.setSizes({240, split.sizes()[1] + 20});
    view->resize(1300, 760);
    settle();
    EXPECT_EQ(split.sizes().first(), RootView::sidebarIdealWidth);

    // In a QSplitter, handle 1 lies between the first two panes; handle 0 is always hidden.
    QSplitterHandle* handle = split.handle(1);
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(0, 10));
    const QPointF to(25, 10);
    // The move is built by hand so that it reports the left button as held. For a move, the button
    // that caused the event is NoButton and the held ones go in the next argument; without it the
    // handle wouldn't drag.
    QMouseEvent drag(QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &drag);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, to.toPoint());
    settle();
    const int dragged = split.sizes().first();
    // The pointer moves 25 pixels, but the splitter's limits may shorten that, so the test asks
    // only for a wider sidebar and uses the width it really got.
    EXPECT_GT(dragged, RootView::sidebarIdealWidth);
    // The drag must also be recorded as the held width, since the resize below is expected to keep
    // it and not the ideal width.
    EXPECT_EQ(view->sidebarWidth().heldWidth(), dragged);
    view->resize(1200, 760);
    settle();
    EXPECT_EQ(split.sizes().first(), dragged);
    EXPECT_EQ(view->windowTitle(), "");
}

}  // namespace
}  // namespace corvanta
