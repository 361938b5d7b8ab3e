/*
 * Drives a real AppDetailView against a model built on scripted services, and checks what the user
 * sees through text dumps of the widget tree. The fixture scripts the discovered applications and
 * command answers, builds the model, and runs its executor until idle before the bridge is
 * attached. Tests then click buttons or set model fields, and call processEvents so that the view
 * catches up before they look at it. Results travel both ways: clicks are checked in the model's
 * selection and pending confirmations, and model changes in the buttons, tooltips and rows.
 */
#include "app/bridge/ModelChangeBridge.h"
#include "app/views/design/text/ElidingLabel.h"
#include "app/views/design/text/SymbolLabel.h"
#include "app/views/detail/AppDetailView.h"
#include "app/views/icons/AppIconLoader.h"
#include "app/views/detail/TransparencySheet.h"
#include "app/views/findings/FindingRow.h"
#include "app/views/findings/FindingsList.h"
#include "app/views/findings/FindingsSortBar.h"
#include "testing/FindingsFixture.h"
#include "tests/app/kit/UiDump.h"
#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace corvanta {
namespace {

// Views made by the tests keep working against the model, the bridge and the icon loader held
// here, so they have to be destroyed first. Locals of a test body are, because the fixture
// outlives the body.
class AppDetailViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Applications and command answers must be in place before makeModel and runUntilIdle,
        // because the model's start-up work reads them while the executor drains. The launchctl
        // target carries the current user's id, so it is built at run time instead of being
        // written out.
        bench.discovery->applications = {editor, other};
        const std::string domain = "gui/" + std::to_string(getuid()) + "/";
        bench.commandRunner->answer({"/bin/launchctl", "print", domain + "com.example.editor.agent"}, "state = running");
        bench.commandRunner->answer({"/usr/local/bin/brew", "list", "--cask"}, "editor\n");
        model = bench.makeModel();
        bench.executor->runUntilIdle();
        bridge = std::make_unique<ModelChangeBridge>(*model);
    }

    // Stores the fixture's findings under the editor's path, then runs the analysis to completion.
    // Nothing here selects an application, so the helper relies on the editor being the model's
    // selection after discovery. The snapshot's URL is overwritten with the editor's, since a
    // detail view lists findings only when that URL matches its own application.
    void analyze(bool running) {
        auto snapshot = testing::detailFixtureSnapshot(running);
        snapshot.appURL = editor.url;
        bench.analyzer->snapshots[editor.url.path] = snapshot;
        model->analyzeSelected();
        bench.executor->runUntilIdle();
        QApplication::processEvents();
    }

    std::unique_ptr<AppDetailView> showDetail(const InstalledApplication& app) {
        auto view = std::make_unique<AppDetailView>(*model, *bridge, app, icons);
        view->resize(1000, 1700);  // tall enough for every row of the fixture to be built
        view->show();
        // EXPECT is used because a googletest ASSERT returns without a value and so cannot be used
        // in a function that returns a pointer. A window that never appears is reported, and the
        // test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }

    // The named widget must exist, as the result of the lookup is dereferenced directly. Tests
    // that expect a widget to be absent call findChild themselves.
    static std::string dumpOf(const QWidget& view, const char* objectName) {
        return uiDump(*view.findChild<QWidget*>(objectName)).toStdString();
    }

    // The dump lines of the rows' tick boxes (or their review-only eye), in list order.
    static std::string ticksOf(const QWidget& view) {
        std::string ticks;
        // Works on the dump text, not on the widgets, so symbol, tooltip and disabled state are
        // compared together. Trimming drops the indentation, which keeps the result independent of
        // how deeply the rows are nested.
        for (const QString& line : uiDump(view).split('\n'))
            if (line.contains("findingRow.tick") || line.contains("SymbolLabel symbol=eye"))
                ticks += line.trimmed().toStdString() + "\n";
        return ticks;
    }

    QAbstractButton* button(const QWidget& view, const char* objectName) {
        return view.findChild<QAbstractButton*>(objectName);
    }

    // Members are destroyed in reverse order: the bridge goes before the model it refers to, and
    // the model before the bench that supplied its services. Keep that order when adding a member.
    ModelTestBench bench;
    // The two applications differ in their bundle identifier: the editor has one, while the other
    // has none and so shows the fallback line.
    InstalledApplication editor = fixtureApplication("Editor", "/Applications/Editor.app", "com.example.editor");
    InstalledApplication other = fixtureApplication("Other", "/Applications/Other.app", std::nullopt);
    std::unique_ptr<AppModel> model;
    std::unique_ptr<ModelChangeBridge> bridge;
    AppIconLoader icons;
};

// Tooltips of a row that an ordinary user may select, before and after ticking. Rows that need an
// administrator, are running or are protected carry other texts, so these strings also tell the
// kinds of row apart.
constexpr const char* unticked = "Add this item to the pending Trash selection; nothing moves until you confirm.";
constexpr const char* ticked = "Remove this item from the pending Trash selection.";

TEST_F(AppDetailViewTest, BeforeAnalysisTheHeaderAndReadyToAnalyzeShow) {
    auto view = showDetail(editor);
    // The whole tree is compared, so a changed order, tooltip or symbol fails here. No analysis
    // has run yet, which is why the header is followed by the empty state and not by a findings
    // list.
    EXPECT_EQ(uiDump(*view).toStdString(),
              "corvanta::AppDetailView #appDetail\n"
              "  QWidget\n"
              "    corvanta::CVCard #appDetail.header\n"
              "      QWidget\n"
              "        corvanta::AppIconView #appDetail.icon\n"
              "        corvanta::ElidingLabel #appDetail.name \"Editor\" tooltip=\"Editor\"\n"
              "        corvanta::ElidingLabel #appDetail.bundleIdentifier \"com.example.editor\" tooltip=\"com.example.editor\"\n"
              "        corvanta::ElidingLabel #appDetail.path \"/Applications/Editor.app\" tooltip=\"/Applications/Editor.app\"\n"
              "        corvanta::CVButton #appDetail.transparency \"How Corvanta decides what's safe to remove.\" "
              "symbol=info.circle tooltip=\"How Corvanta decides what's safe to remove.\"\n"
              "        corvanta::CVButton #appDetail.analyze \"Analyze\" symbol=magnifyingglass tooltip=\"Inspect this "
              "app's identity, background components, receipts, and related files without changing anything.\"\n"
              "  corvanta::PaneEmptyState #appDetail.emptyState\n"
              "    corvanta::SymbolLabel symbol=checkmark.shield\n"
              "    corvanta::TintedLabel \"Ready to Analyze\"\n"
              "    corvanta::TintedLabel \"Analysis is read-only. Every candidate will include confidence and the "
              "evidence behind the match.\"\n");
    // It stands just under the header, not in the middle of the tall area below it.
    const int headerBottom = view->findChild<QWidget*>("appDetail.header")->parentWidget()->geometry().bottom();
    const auto* symbol = view->findChild<QWidget*>("appDetail.emptyState")->findChild<SymbolLabel*>();
    // Both values are in the view's coordinates: the header's parent is a direct child of the
    // view, as the dump shows, and the symbol's origin is mapped to the view. With a view 1700
    // high, centred content would lie far beyond the 40 pixel limit.
    EXPECT_LT(symbol->mapTo(view.get(), QPoint(0, 0)).y() - headerBottom, 40);
    // The flag is set directly, without starting any work, so the busy state holds still while it
    // is checked. The button turns off but keeps the explanation of what analysis does.
    AppModelTestAccess::set(model->isWorking, true);
    QApplication::processEvents();
    EXPECT_FALSE(button(*view, "appDetail.analyze")->isEnabled());
    EXPECT_EQ(button(*view, "appDetail.analyze")->toolTip(),
              "Inspect this app's identity, background components, receipts, and related files without changing "
              "anything.");
}

TEST_F(AppDetailViewTest, SelectRecommendedTicksOnlySafeUserOwnedItems) {
    auto view = showDetail(editor);
    analyze(false);
    EXPECT_EQ(view->findChild<QWidget*>("appDetail.emptyState"), nullptr);
    const std::string before = ticksOf(*view);
    // Nine rows in list order: the root-owned app, five plain selectable items, one review-only
    // registration with an eye in place of a tick box, one running item and one protected item.
    // The first constant is wrapped in std::string because a literal and a const char pointer
    // cannot be added; the later ones join onto the resulting string.
    EXPECT_EQ(before,
              "corvanta::SymbolButton #findingRow.tick symbol=square tooltip=\"Tick to remove this root-owned app; "
              "macOS will ask for a one-time administrator approval when you confirm. It still lands recoverable in "
              "the Trash.\"\n"
              "corvanta::SymbolButton #findingRow.tick symbol=square tooltip=\"" + std::string(unticked) + "\"\n"
              "corvanta::SymbolButton #findingRow.tick symbol=square tooltip=\"" + unticked + "\"\n"
              "corvanta::SymbolButton #findingRow.tick symbol=square tooltip=\"" + unticked + "\"\n"
              "corvanta::SymbolButton #findingRow.tick symbol=square tooltip=\"" + unticked + "\"\n"
              "corvanta::SymbolButton #findingRow.tick symbol=square tooltip=\"" + unticked + "\"\n"
              "corvanta::SymbolLabel symbol=eye tooltip=\"This macOS registration is shown for review. Corvanta does "
              "not change it.\"\n"
              "corvanta::SymbolButton #findingRow.tick symbol=square tooltip=\"This item cannot be selected while its "
              "application or related process is running.\" disabled\n"
              "corvanta::SymbolButton #findingRow.tick symbol=square tooltip=\"This system-level location is "
              "protected and cannot be selected automatically.\" disabled\n");
    const std::string selectAllHelp =
        "Select every removable item, including Review-tier matches and administrator-required (root-owned, e.g. Mac "
        "App Store) apps. Never selects running or system-protected items. You still confirm before anything moves, "
        "and the confirmation plainly flags any item that needs administrator rights.";
    // With nothing selected, Clear and Move to Trash are disabled, the latter with the reason in
    // its tooltip, and no size line appears. The two select buttons are already enabled.
    EXPECT_EQ(dumpOf(*view, "findings.controls"),
              "corvanta::FindingsControlRow #findings.controls\n"
              "  corvanta::CVButton #findings.selectSafe \"Select Safe\" tooltip=\"Select only high-confidence, "
              "user-owned matches; Review and protected items remain unselected.\"\n"
              "  corvanta::CVButton #findings.selectAll \"Select All\" tooltip=\"" + selectAllHelp + "\"\n"
              "  corvanta::CVButton #findings.clear \"Clear\" tooltip=\"Deselect every file without changing anything "
              "on disk.\" disabled\n"
              "  QWidget #findings.summary\n"
              "    corvanta::TintedLabel #findings.selectionCount \"0 selected\"\n"
              "  corvanta::CVButton #findings.moveToTrash \"Move Selected to Trash\" symbol=trash.fill "
              "tooltip=\"Move Selected to Trash: select at least one removable item first.\" disabled\n");

    // The click has to pass through the model and come back to the rows, so the count is read from
    // the model and the tick boxes from the view.
    button(*view, "findings.selectSafe")->click();
    QApplication::processEvents();
    EXPECT_EQ(model->selectedFindingIDs().size(), 2u);
    const std::string after = ticksOf(*view);
    const std::string tickedLine =
        "corvanta::SymbolButton #findingRow.tick symbol=checkmark.square.fill tooltip=\"" + std::string(ticked) + "\"\n";
    const std::string untickedLine =
        "corvanta::SymbolButton #findingRow.tick symbol=square tooltip=\"" + std::string(unticked) + "\"\n";
    std::string expected = before;
    // Preferences and Caches (the second and third rows) are the safe, user-owned items.
    for (int row = 0; row < 2; ++row) expected.replace(expected.find(untickedLine), untickedLine.size(), tickedLine);
    EXPECT_EQ(after, expected);
    // Two items are now selected, so Clear and Move to Trash are enabled, and the summary gains a
    // size line that names support files alone, because the app itself was not chosen.
    EXPECT_EQ(dumpOf(*view, "findings.controls"),
              "corvanta::FindingsControlRow #findings.controls\n"
              "  corvanta::CVButton #findings.selectSafe \"Select Safe\" tooltip=\"Select only high-confidence, "
              "user-owned matches; Review and protected items remain unselected.\"\n"
              "  corvanta::CVButton #findings.selectAll \"Select All\" tooltip=\"" + selectAllHelp + "\"\n"
              "  corvanta::CVButton #findings.clear \"Clear\" tooltip=\"Deselect every file without changing anything "
              "on disk.\"\n"
              "  QWidget #findings.summary\n"
              "    corvanta::TintedLabel #findings.selectionCount \"2 selected\"\n"
              "    corvanta::TintedLabel #findings.sizeLine \"Selected: 6 KB (support files)\" tooltip=\"Total "
              "allocated size of the selected items, split into the app bundle and its support files. Directory "
              "totals may not include every nested file.\"\n"
              "  corvanta::CVButton #findings.moveToTrash \"Move Selected to Trash\" symbol=trash.fill "
              "tooltip=\"Move Selected to Trash: review a confirmation before moving 2 selected items to Trash.\"\n");

    button(*view, "findings.clear")->click();
    QApplication::processEvents();
    EXPECT_TRUE(model->selectedFindingIDs().empty());
    EXPECT_EQ(ticksOf(*view), before);
    // The size label stays in the widget tree after the selection is cleared, so its visibility is
    // checked, not its absence.
    EXPECT_EQ(view->findChild<QWidget*>("findings.sizeLine")->isVisible(), false);
}

TEST_F(AppDetailViewTest, ARunningApplicationShowsItsBandsAndCannotBeSelected) {
    auto view = showDetail(editor);
    analyze(true);
    // Only telling fragments are searched for, so the layout of the bands may change freely. The
    // running background item and the cask named in the uninstall command correspond to the
    // launchctl and brew answers given in SetUp.
    const std::string bands = dumpOf(*view, "findings.topBands");
    EXPECT_NE(bands.find("#findings.quitNotice tooltip=\"Removal is disabled while the selected application is "
                         "running.\""),
              std::string::npos);
    EXPECT_NE(bands.find("\"1 background item still running - will be paused before Editor is moved to Trash.\""),
              std::string::npos);
    EXPECT_NE(bands.find("\"brew uninstall --cask editor\""), std::string::npos);
    EXPECT_NE(bands.find("#findings.componentsBand"), std::string::npos);
    // A running application blocks both bulk selections with the same advice. Clear and Move to
    // Trash are disabled as well, as nothing is selected yet.
    for (const char* name : {"findings.selectSafe", "findings.selectAll"}) {
        EXPECT_FALSE(button(*view, name)->isEnabled()) << name;
        EXPECT_EQ(button(*view, name)->toolTip(), "Quit the application before selecting files for removal.");
    }
    EXPECT_FALSE(button(*view, "findings.clear")->isEnabled());
    EXPECT_FALSE(button(*view, "findings.moveToTrash")->isEnabled());

    // A tick by hand still works on a tickable row, and Move to Trash follows the selection.
    auto rows = view->findChildren<FindingRow*>();
    rows[1]->findChild<QAbstractButton*>("findingRow.tick")->click();
    QApplication::processEvents();
    // The comparison is with a set of exactly one id, so it would also fail if the click had
    // selected a neighbouring row.
    EXPECT_EQ(model->selectedFindingIDs(), std::set<std::string>{rows[1]->finding().id});
    EXPECT_TRUE(button(*view, "findings.moveToTrash")->isEnabled());
}

TEST_F(AppDetailViewTest, MoveToTrashOnlyRaisesTheConfirmation) {
    auto view = showDetail(editor);
    analyze(false);
    model->selectRecommended();
    // An old error is planted so that the click can be seen to clear it. Without it the later
    // check for an empty error would pass even if the button did nothing about it.
    AppModelTestAccess::set(model->helperSetupError, "earlier failure");
    QApplication::processEvents();
    // The click raises the pending confirmation and goes no further here; the two recommended
    // items remain selected, as the count of 2 in the last tooltip shows.
    button(*view, "findings.moveToTrash")->click();
    EXPECT_TRUE(model->pendingTrashConfirmation());
    EXPECT_EQ(model->helperSetupError(), std::nullopt);
    // Work in progress disables the button although the selection is still valid. The tooltip
    // keeps describing the selection and does not switch to the text for an empty one.
    AppModelTestAccess::set(model->isWorking, true);
    QApplication::processEvents();
    EXPECT_FALSE(button(*view, "findings.moveToTrash")->isEnabled());
    EXPECT_EQ(button(*view, "findings.moveToTrash")->toolTip(),
              "Move Selected to Trash: review a confirmation before moving 2 selected items to Trash.");
}

TEST_F(AppDetailViewTest, TurningOffABackgroundItemSetsTheFindingBeforeTheConfirmation) {
    auto view = showDetail(editor);
    analyze(false);
    std::vector<std::pair<bool, bool>> seen;
    // The observer runs before a change is applied, so each recorded pair is the state that the
    // change is about to replace. The subscription is kept in a local so that it lasts through the
    // click.
    const Subscription watching = model->observeWillChange([&] {
        seen.emplace_back(model->pendingNeutralizeFinding().has_value(), model->pendingNeutralizeConfirmation());
    });
    const auto offers = view->findChildren<QAbstractButton*>("findingRow.turnOff");
    ASSERT_EQ(offers.size(), 1);  // only the background item
    offers[0]->click();
    // Two changes are expected. Before the first, neither value is set; before the second, the
    // finding is there and the confirmation is not. Swapping the two assignments would give
    // {false, true} as the second pair, and a confirmation could then be shown without its
    // finding.
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{false, false}, {true, false}}));
    EXPECT_EQ(model->pendingNeutralizeFinding()->kind, FindingKind::backgroundItem);
    EXPECT_TRUE(model->pendingNeutralizeConfirmation());
}

TEST_F(AppDetailViewTest, SortingReordersInsideCategoriesAndKeepsTheTicks) {
    auto view = showDetail(editor);
    analyze(false);
    model->selectRecommended();
    auto& sortBar = *view->findChild<FindingsSortBar*>();
    sortBar.menu()->actions()[1]->trigger();  // Name, ascending
    QApplication::processEvents();
    std::vector<std::string> launchItems;
    // Hidden rows are skipped, and the category filter leaves the launch items alone, so the names
    // show the order within one category. The agent comes before the updater because their names
    // first differ at "a" and "u".
    for (const FindingRow* row : view->findChildren<FindingRow*>())
        if (row->isVisible() && findingCategoryTitle(row->finding().kind) == "Launch & Login Items")
            launchItems.push_back(row->finding().name());
    EXPECT_EQ(launchItems, (std::vector<std::string>{"BackgroundItems-v9.btm", "com.example.editor.agent.plist",
                                                     "com.example.editor.updater.plist"}));
    // The selection is held as finding ids, not row positions, so moving rows must not lose the
    // ticks set before sorting.
    EXPECT_EQ(ticksOf(*view).find("checkmark.square.fill") != std::string::npos, true);
}

TEST_F(AppDetailViewTest, OnlyThisApplicationsAnalysisIsListed) {
    // The analysis finishes before the view exists, so this covers a view that meets a foreign
    // snapshot at construction: it must show its empty state and build no findings list.
    analyze(false);
    auto view = showDetail(other);
    EXPECT_NE(view->findChild<QWidget*>("appDetail.emptyState"), nullptr);
    EXPECT_EQ(view->findChild<QWidget*>("findingsView"), nullptr);
    EXPECT_EQ(view->findChild<QWidget*>("appDetail.bundleIdentifier")->property("text").toString(),
              "No bundle identifier");

    // This application is not among the discovered ones; the view takes it directly. The flag is
    // set by hand and turns both the button and the empty state to their protected wording.
    auto system = fixtureApplication("Calculator", "/System/Applications/Calculator.app", "com.apple.calculator");
    system.isSystemApplication = true;
    auto systemView = showDetail(system);
    EXPECT_FALSE(button(*systemView, "appDetail.analyze")->isEnabled());
    EXPECT_EQ(button(*systemView, "appDetail.analyze")->toolTip(),
              "System applications are protected and cannot be analyzed for removal.");
    EXPECT_EQ(dumpOf(*systemView, "appDetail.emptyState"),
              "corvanta::PaneEmptyState #appDetail.emptyState\n"
              "  corvanta::SymbolLabel symbol=lock.shield\n"
              "  corvanta::TintedLabel \"System Application\"\n"
              "  corvanta::TintedLabel \"Corvanta does not offer removal analysis for apps protected by macOS.\"\n");
}

TEST_F(AppDetailViewTest, ALongPathStaysOnOneLineElidedInTheMiddle) {
    // The path comes to 121 characters (14 + 30 + 1 + 60 + 16), too long for one line in a view
    // 700 wide. Its two ends are recognisable, so the checks can tell that the middle was cut.
    const auto deep = fixtureApplication("Deep", "/Applications/" + std::string(30, 'a') + "/" + std::string(60, 'b') +
                                                     "/Deep Editor.app");
    AppDetailView view(*model, *bridge, deep, icons);
    view.resize(700, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const auto* path = view.findChild<ElidingLabel*>("appDetail.path");
    // The label keeps the full path as its text and shortens only what it shows. A height equal to
    // the size hint means that the path has not wrapped onto a second line.
    EXPECT_EQ(path->text().toStdString(), deep.url.path);
    EXPECT_TRUE(path->shownText().startsWith("/Applications/"));
    EXPECT_TRUE(path->shownText().endsWith("Deep Editor.app"));
    EXPECT_TRUE(path->shownText().contains(QChar(0x2026)));
    EXPECT_EQ(path->height(), path->sizeHint().height());
}

// The sheet is the window's, one layer of the model's, whichever button opens it.
TEST_F(AppDetailViewTest, TheInformationButtonAsksTheModelForItsSheet) {
    auto view = showDetail(editor);
    button(*view, "appDetail.transparency")->click();
    EXPECT_TRUE(model->showingSafetyInfo());
    EXPECT_EQ(view->findChild<TransparencySheet*>(), nullptr);
}

}  // namespace
}  // namespace corvanta
