/*
 * Runs the whole application on a temporary home folder and drives it the way the desktop does:
 * through menu commands, key presses, hand-off addresses and paths. Requests change the
 * application's model, and the window follows once events are served, so most steps wait for a
 * condition before they look. The longest test walks one hand-off through a dialog, a removal and
 * its result card to show that it waits for each. Settings live in memory, and the last test
 * builds the application anew on them for each appearance.
 */
#include "app/shell/CorvantaApp.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "app/shell/AppDelegate.h"
#include "app/shell/QuitShortcuts.h"
#include "app/views/design/tokens/CVColors.h"
#include "app/views/root/RootText.h"
#include "testing/CapturingLogger.h"
#include "testing/MacHomeBuilder.h"
#include "testing/TemporaryFolder.h"
#include "tests/app/kit/ServeEvents.h"

namespace corvanta {
namespace {

// The application on a small fixture home: one installed application and one in the Trash.
class CorvantaAppTest : public ::testing::Test {
protected:
    // HOME points to the temporary folder before the application is made in the body below, so the
    // application never starts out on the real home.
    CorvantaAppTest() : builder_(home_.path()), homeVariable_("HOME", home_.path()) {
        builder_.standardFolders();
        installed_ = builder_.app("Applications/Tool.app").identifier("com.example.tool").name("Tool").build();
        trashed_ = builder_.app(".Trash/Gone.app").identifier("com.example.gone").name("Gone").build();
        // The welcome sheet was seen before: like every modal layer it would hold the hand-offs back.
        defaults_->setBool(AppModel::onboardedKey, true);
        app_ = std::make_unique<CorvantaApp>(defaults_, logger_);
    }

    // Looks menus up by object name, not by the title shown to the user.
    QMenu* menu(const char* name) const {
        return app_->window().menuBar()->findChild<QMenu*>(QString::fromLatin1(name));
    }
    // Reduces the selection to its path, so that tests can compare it with a plain string and
    // still tell "nothing selected" apart.
    std::optional<std::string> selectedPath() const {
        const auto& selected = app_->model().selectedApplicationID();
        return selected ? std::optional(selected->path) : std::nullopt;
    }

    TemporaryFolder home_;
    MacHomeBuilder builder_;
    ScopedEnvironment homeVariable_;
    std::string installed_, trashed_;
    std::shared_ptr<InMemoryUserDefaults> defaults_ = std::make_shared<InMemoryUserDefaults>();
    CapturingLogger logger_;
    // Declared last and so destroyed first, while the logger, the settings, the HOME value and the
    // folder that it works with still exist.
    std::unique_ptr<CorvantaApp> app_;
};

TEST_F(CorvantaAppTest, TheHelpMenuHoldsItsFourItemsWithoutShortcuts) {
    QStringList items;
    for (QAction* action : menu("helpMenu")->actions()) {
        // Separators are kept as "-", so the comparison covers the grouping of the items as well
        // as their order.
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
    }
    EXPECT_EQ(items, (QStringList{"Corvanta Help", "Safety and Recovery", "-", "Corvanta Website", "Email Support…"}));
}

TEST_F(CorvantaAppTest, SettingsCommandOpensTheSettings) {
    QAction* settings = menu("applicationMenu")->findChild<QAction*>(QStringLiteral("settingsCommand"));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    settings->trigger();
    EXPECT_TRUE(app_->model().showingSettings());
    int settingsItems = 0;
    // Counts by the start of the title, so a second entry would be noticed even if its title ended
    // differently.
    for (QAction* action : menu("applicationMenu")->actions()) settingsItems += action->text().startsWith("Settings");
    EXPECT_EQ(settingsItems, 1);
}

// The Windows key scheme, which a platform theme without one falls back to, has no standard Quit key.
TEST_F(CorvantaAppTest, ControlQQuitsWhateverTheKeyScheme) {
    const QKeySequence controlQ(Qt::CTRL | Qt::Key_Q);
    // With no standard keys, Ctrl+Q is added; where it is already listed, it is not repeated;
    // after another key such as Alt+F4, it goes to the end and the standard key stays first.
    EXPECT_EQ(quitShortcuts({}), QList<QKeySequence>{controlQ});
    EXPECT_EQ(quitShortcuts({controlQ}), QList<QKeySequence>{controlQ});
    EXPECT_EQ(quitShortcuts({QKeySequence(Qt::ALT | Qt::Key_F4)}),
              (QList<QKeySequence>{QKeySequence(Qt::ALT | Qt::Key_F4), controlQ}));

    QAction* quit = menu("applicationMenu")->findChild<QAction*>(QStringLiteral("quitCommand"));
    ASSERT_NE(quit, nullptr);
    QSignalSpy triggered(quit, &QAction::triggered);
    app_->window().show();
    app_->window().activateWindow();
    // Shortcuts act only in the active window, so a key sent before activation would go nowhere.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app_->window()));
    // Sent to the window and not to a widget, so the press has to find the command through Qt's
    // shortcut handling, as a real one does.
    QTest::keyClick(app_->window().windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(triggered.count(), 1) << "standard Quit keys here: "
                                    << QKeySequence::keyBindings(QKeySequence::Quit).size();
}

TEST_F(CorvantaAppTest, TheWindowContentKeepsItsMinimumSize) {
    app_->start();
    QWidget* content = app_->window().contentSlot();
    EXPECT_EQ(content->minimumWidth(), 980);
    // The height is given as a range and not one value, unlike the width.
    EXPECT_GE(content->minimumHeight(), 400);
    EXPECT_LE(content->minimumHeight(), 640);
}

TEST_F(CorvantaAppTest, HandOffRequestsReachTheReview) {
    app_->start();
    // The selection needs the applications to be listed, so the requests wait for the first scan.
    ASSERT_TRUE(serveUntil([&] { return !app_->model().applications().empty(); }));

    app_->handleRequests({"corvanta://uninstall?path=" + trashed_ + "&source=sentinel"});
    EXPECT_EQ(selectedPath(), trashed_);

    // Two near misses: the scheme in capitals, and a path one letter too long, ending in
    // "Tool.apps". The selection has to stay on the application in the Trash, which shows that
    // neither was taken.
    app_->handleRequests({"CORVANTA://uninstall?path=" + installed_, "corvanta://uninstall?path=" + installed_ + "s"});
    // Gives work that was queued by the requests its chance to run, or the unchanged selection
    // would prove little.
    QCoreApplication::processEvents();
    EXPECT_EQ(selectedPath(), trashed_);

    // Plain paths are accepted as well. The text file is passed over and does not keep the
    // application after it from being selected.
    app_->handleRequests({"/docs/readme.txt", installed_});
    ASSERT_TRUE(serveUntil([&] { return selectedPath() == installed_; }));
}

TEST_F(CorvantaAppTest, TheWeeklyChecksHandOffOpensPossibleOrphansWithAFreshScan) {
    app_->start();
    // The address is of the right kind but names another route, so the section must not change.
    app_->handleRequests({"corvanta://notification?cvRoute=history"});
    QCoreApplication::processEvents();
    EXPECT_EQ(app_->model().selectedSection(), AppModel::Section::applications);

    app_->handleRequests({AppDelegate::possibleOrphansURL});
    ASSERT_TRUE(serveUntil([&] { return app_->model().selectedSection() == AppModel::Section::orphans; }));
    // The section changes first and the scan ends later, so the message is read only when nothing
    // is running any more.
    ASSERT_TRUE(serveUntil([&] { return !app_->model().isWorking(); }));
    // Either outcome will do: both sentences are reports of a finished scan, which is what the
    // test is after.
    EXPECT_TRUE(app_->model().statusMessage().starts_with("No possible orphans found.") ||
                app_->model().statusMessage().starts_with("Found "))
        << app_->model().statusMessage();
}

// The weekly check's hand-off waits while the Reset dialog or a confirmation is open, a removal
// runs or its result card is up; nothing changes under them, and Possible Orphans opens once they
// are over.
TEST_F(CorvantaAppTest, TheWeeklyChecksHandOffWaitsForConfirmationsAndRemovals) {
    // Gives the application a preferences file and a cache, written before the start so that the
    // scan can find them.
    builder_.file("Library/Preferences/com.example.tool.plist", 64);
    builder_.file("Library/Caches/com.example.tool/cache.db", 64);
    app_->start();
    AppModel& model = app_->model();
    const auto reviewTool = [&] {
        app_->handleRequests({"corvanta://uninstall?path=" + installed_});
        ASSERT_TRUE(serveUntil([&] {
            // A snapshot alone is not enough, since one from an earlier round may still be there.
            // It has to belong to this application, with no work left running.
            return model.snapshot() && model.snapshot()->appURL.path == installed_ && !model.isWorking();
        }));
    };
    const auto handOffWhileHeld = [&] {
        app_->handleRequests({AppDelegate::possibleOrphansURL});
        ASSERT_TRUE(serveUntil([&] { return model.queuedHandoff().has_value(); }));
        // Nothing signals that a hand-off did not happen, so events are served for a while to let
        // a premature switch show itself.
        QTest::qWait(50);
        EXPECT_EQ(model.selectedSection(), AppModel::Section::applications);
    };
    const auto shown = [&](const char* name) {
        // Looked up anew each time, because a dialog may not exist before it is first opened.
        auto* widget = app_->window().findChild<QWidget*>(QString::fromLatin1(name));
        return widget != nullptr && widget->isVisible();
    };
    ASSERT_TRUE(serveUntil([&] { return !model.applications().empty() && !model.isWorking(); }));
    reviewTool();

    // The Reset dialog stays open on its items; cancelling restores the selection, then the hand-off runs.
    model.selectRecommended();
    // Copied before the reset is requested, since the request puts its own items in place of the
    // selection. The copy is what cancelling has to bring back.
    const auto earlierSelection = model.selectedFindingIDs();
    ASSERT_TRUE(model.canResetToDefaults());
    model.requestResetToDefaults();
    const auto resetSelection = model.selectedFindingIDs();
    const std::string resetText = model.resetConfirmationMessage();
    // The model changes at once but the dialog only when events are served, so the hand-off is
    // sent after the dialog is really on screen.
    ASSERT_TRUE(serveUntil([&] { return shown("dialog.reset"); }));
    handOffWhileHeld();
    EXPECT_TRUE(model.pendingResetConfirmation());
    EXPECT_TRUE(shown("dialog.reset"));
    EXPECT_EQ(model.selectedFindingIDs(), resetSelection);
    EXPECT_EQ(model.resetConfirmationMessage(), resetText);
    model.cancelResetToDefaults();
    // The selection is back at once, before events are served and so before the waiting hand-off
    // can move on to another section.
    EXPECT_EQ(model.selectedFindingIDs(), earlierSelection);
    ASSERT_TRUE(serveUntil([&] { return model.selectedSection() == AppModel::Section::orphans && !model.isWorking(); }));

    // The Move-to-Trash dialog, then its removal: the hand-off waits for the record.
    reviewTool();
    model.selectAllRemovable();
    model.requestTrashConfirmation();
    const std::string trashText = model.trashConfirmationMessage();
    ASSERT_TRUE(serveUntil([&] { return shown("dialog.trash"); }));
    handOffWhileHeld();
    EXPECT_TRUE(shown("dialog.trash"));
    EXPECT_EQ(model.trashConfirmationMessage(), trashText);
    int shownBeforeTheRecord = 0;
    // Looks at the state on every change, to catch a moment when Possible Orphans is open and the
    // removal is not yet recorded. The checks at the end would miss one that had passed by then.
    const Subscription watch = model.observeWillChange([&] {
        if (model.selectedSection() == AppModel::Section::orphans && model.historyRecords().empty())
            ++shownBeforeTheRecord;
    });
    model.confirmTrash();
    // Makes sure that the removal has begun, so the next hand-off arrives in the middle of it.
    ASSERT_TRUE(serveUntil([&] { return model.isWorking(); }));
    handOffWhileHeld();
    // Then for its result card.
    ASSERT_TRUE(serveUntil([&] { return shown("card.removal"); }));
    // The removal is over by now, but its card still holds the hand-off back until it is
    // dismissed.
    EXPECT_EQ(model.selectedSection(), AppModel::Section::applications);
    EXPECT_TRUE(model.queuedHandoff().has_value());
    model.dismissNotice(CVNotice::removalResult);
    ASSERT_TRUE(serveUntil([&] { return model.selectedSection() == AppModel::Section::orphans; }));
    // One removal has left one record, and the count of early openings is still zero, so the
    // record came first.
    EXPECT_EQ(model.historyRecords().size(), 1u);
    EXPECT_EQ(shownBeforeTheRecord, 0);
    // The waiting place is empty again, so the hand-off is not carried out a second time.
    EXPECT_FALSE(model.queuedHandoff().has_value());
}

TEST_F(CorvantaAppTest, TheFileManagerActionWithoutPathsIsRefused) {
    // A returned text is the refusal to show to the user, and no value means that the request was
    // accepted. The selection itself follows later, once events are served.
    EXPECT_EQ(app_->uninstallWithCorvanta({}), std::optional<std::string>("Select an application to uninstall."));
    EXPECT_EQ(app_->uninstallWithCorvanta({installed_}), std::nullopt);
    ASSERT_TRUE(serveUntil([&] { return selectedPath() == installed_; }));
}

TEST_F(CorvantaAppTest, CheckForUpdatesAnswersInTheStatusLine) {
    app_->start();
    // Waits for the opening scan to end, so that the line read below is the updater's answer and
    // not a report of that work.
    ASSERT_TRUE(serveUntil([&] { return !app_->model().isWorking(); }));
    app_->updater().checkForUpdates();
    EXPECT_EQ(app_->model().statusMessage(), PackageManagedUpdater::message);
    // The answer is kept in the model, and the window has no Qt status bar that could show it a
    // second time.
    EXPECT_EQ(app_->window().findChild<QStatusBar*>(), nullptr);
}

// Adds up the differences of the three channels, from 0 for equal colours to 765 for black against
// white. Differences of 10, 20 and 5 give 35, just inside the limit of 40 used below.
int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

TEST_F(CorvantaAppTest, TheSidebarIsDrawnInTheApplicationsAppearance) {
    defaults_->setBool(AppModel::onboardedKey, true);
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        // Set before the application is built, so that the new one comes up in this appearance.
        const ScopedEnvironment forced("CORVANTA_APPEARANCE", appearance == Appearance::dark ? "dark" : "light");
        // The old application has to go first. Assigning directly would build the new one while
        // the old one still existed.
        app_.reset();
        app_ = std::make_unique<CorvantaApp>(defaults_, logger_);
        app_->start();
        QWidget& window = app_->window();
        window.resize(1100, 700);
        ASSERT_TRUE(serveUntil([&] { return !app_->model().applications().empty() && !app_->model().isWorking(); }));
        QCoreApplication::processEvents();
        // The bare sidebar below its few rows, clear of any scroll bar.
        const auto* sidebar = window.findChild<QWidget*>(QStringLiteral("sidebar"));
        ASSERT_NE(sidebar, nullptr);
        // The point is chosen within the sidebar, 16 pixels above its lower edge, and then
        // converted, because the picture below is of the whole window.
        const QPoint sample = sidebar->mapTo(&window, QPoint(sidebar->width() / 3, sidebar->height() - 16));
        const QColor seen = window.grab().toImage().pixelColor(sample);
        // A limit and not equality, so that slight differences in drawing pass.
        EXPECT_LT(distance(seen, CV::canvas().resolved(appearance)), 40) << seen.name().toStdString();
    }
}

}  // namespace
}  // namespace corvanta
