/*
 * Drives the settings popover against a model built on a test bench and checks its widget tree,
 * sizes, colours, focus order and the calls it sends out. The fixture supplies the model, the
 * bridge and a set of recording flows; clicks go from a widget to the model or into the log, while
 * AppModelTestAccess::set pushes values from the model towards the widgets. After either kind of
 * change a test calls settle(), so that queued work and events have run before it looks at the
 * widgets. The model outlives the popovers opened on it, so a test that opens several has to set
 * flags such as showingSettings again in between.
 */
#include "app/dialogs/settings/SettingsPopover.h"

#include "app/bridge/ModelChangeBridge.h"
#include "app/dialogs/settings/SettingsPopoverLayer.h"
#include "app/views/design/surfaces/OverlayHost.h"
#include "app/views/design/tokens/DesignPalette.h"
#include "app/views/design/buttons/SwitchControl.h"
#include "tests/app/kit/UiDump.h"
#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

// Records each flow call with whether the popover was still open when it ran.
struct FlowLog {
    // Names in call order, with an argument folded into the text: "reportBug on" checks both that
    // the flow ran and which Finder status it was given.
    std::vector<std::string> calls;
    // Grows in step with calls, so openAtCall[i] belongs to calls[i]. It holds the model's
    // showingSettings at that moment, not whether the widget was visible.
    std::vector<bool> openAtCall;
};

// The popovers are locals of the tests, so they are destroyed before the model, bridge and log
// they were built on. The flows point back into the fixture as well and must not be called after
// it is gone.
class SettingsPopoverTest : public ::testing::Test {
protected:
    SettingsPopoverTest() {
        model = bench.makeModel();
        // Runs the work that making the model queued, so that it cannot finish later in the middle
        // of a test.
        bench.executor->runUntilIdle();
        bridge = std::make_unique<ModelChangeBridge>(*model);
        // Closing shows up as this flag turning false. It has to start true, or a flow that ran
        // before closing would look the same as one that ran after it.
        AppModelTestAccess::set(model->showingSettings, true);
    }

    // Builds a fresh set for each popover, but the sets share one log and one finderAnswer. With
    // two popovers in turn, the log holds the calls of both unless the test clears it.
    SettingsFlows flows() {
        SettingsFlows flows;
        // The flows hold copies of this lambda, because the local itself ends with the method. The
        // copies still reach the same fixture through the captured this.
        const auto record = [this](std::string name) {
            log.calls.push_back(std::move(name));
            log.openAtCall.push_back(model->showingSettings());
        };
        // Keeps the callback instead of answering, so the Finder status stays unknown until the
        // test calls finderAnswer. A later check replaces the callback, which then belongs to the
        // popover that asked last.
        flows.finderRightClick.checkEnabled = [this, record](auto answer) {
            record("checkFinder");
            finderAnswer = std::move(answer);
        };
        flows.finderRightClick.openSystemSettings = [record] { record("openFinderSettings"); };
        flows.openLoginItems = [record] { record("openLoginItems"); };
        flows.openURL = [record](const std::string& url) { record("open " + url); };
        // Ends up as the id in the address that the notifications note opens, which the test of
        // the controls leading elsewhere compares in full.
        flows.bundleIdentifier = "com.dwo.corvanta";
        flows.checkForUpdates = [record] { record("checkForUpdates"); };
        // Keeps the three states apart: true gives "on", false gives "off" and no value gives
        // "unknown", so a status that was not answered yet cannot pass for off.
        flows.reportBug = [record](std::optional<bool> finder) {
            record("reportBug " + std::string(finder ? (*finder ? "on" : "off") : "unknown"));
        };
        flows.contactSupport = [record](std::optional<bool> finder) {
            record("contactSupport " + std::string(finder ? (*finder ? "on" : "off") : "unknown"));
        };
        return flows;
    }

    // Returns a popover that is shown and settled, which isVisible() and the geometry checks
    // depend on. A given maxSectionsHeight caps the sections at that height. The exposure check is
    // an EXPECT because a fatal ASSERT needs a function that returns void.
    std::unique_ptr<SettingsPopover> open(std::optional<int> maxSectionsHeight = std::nullopt) {
        auto popover = std::make_unique<SettingsPopover>(*model, *bridge, flows(), maxSectionsHeight);
        popover->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(popover.get()));
        settle();
        return popover;
    }

    // The executor goes first, since finished work can change the model and so give the widgets
    // something to do. The second round of events picks up what the first one left pending.
    void settle() {
        bench.executor->runUntilIdle();
        QApplication::processEvents();
        QApplication::processEvents();
    }

    // A missing part and a hidden one both give "(no name)", so a comparison fails with readable
    // text instead of following a null pointer. A part counts as visible only while its parents
    // are shown, so the popover must be open.
    static QString dumpOf(const QWidget& popover, const char* name) {
        const auto* part = popover.findChild<QWidget*>(name);
        return part != nullptr && part->isVisible() ? uiDump(*part) : QStringLiteral("(no %1)").arg(name);
    }

    // The default type fits the switches, push buttons and link buttons, whose real classes the
    // tests need not name. Check boxes are asked for as QCheckBox. A wrong name is reported as a
    // failure and null is returned.
    template <typename Widget = QAbstractButton>
    static Widget* control(const QWidget& popover, const char* name) {
        auto* found = popover.findChild<Widget*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Declared first and so destroyed last, after the model that was made from it.
    ModelTestBench bench;
    std::unique_ptr<AppModel> model;
    // Built from the model, so it stands after it and is destroyed before it.
    std::unique_ptr<ModelChangeBridge> bridge;
    FlowLog log;
    // Empty until a popover has asked for the Finder status. Calling it plays the part of the
    // system's answer.
    std::function<void(std::optional<bool>)> finderAnswer;
};

// Compares the whole tree of a fresh model as text, so a changed label, tooltip, symbol, nesting
// or order fails here. Parts whose condition does not hold, such as the notes and the "On" badge,
// have no line in the expected tree, although other tests find them as children.
TEST_F(SettingsPopoverTest, EverythingOff) {
    const auto popover = open();
    EXPECT_EQ(popover->width(), 356);
    // No cap was given, and the expected tree has the sections directly inside the capped box.
    // Were they scrolling, a QScrollArea would stand between the two.
    EXPECT_FALSE(popover->sectionsScroll());
    EXPECT_EQ(uiDump(*popover).toStdString(), R"(corvanta::SettingsPopover #settings
  QWidget
    corvanta::SymbolLabel symbol=shield.lefthalf.filled
    corvanta::TintedLabel "Settings"
  corvanta::HairlineDivider
  corvanta::CappedHeightBox
    QWidget #settings.sections
      QWidget
        corvanta::SettingsSectionLabel "SETUP"
        QWidget #settings.finderRightClick tooltip="Adds an “Uninstall with Corvanta” item to Finder’s right-click menu. It opens the read-only review screen and never deletes anything on its own."
          corvanta::SettingsRowIcon symbol=contextualmenu.and.cursorarrow
          QWidget
            corvanta::TintedLabel "Finder right-click"
            corvanta::SettingsLinkButton #settings.finderRightClick.open "Open in System Settings"
              corvanta::SettingsLinkLabel "Open in System Settings"
                corvanta::TintedLabel "Open in System Settings"
                corvanta::SymbolLabel symbol=chevron.right
          corvanta::TintedLabel #settings.finderRightClick.off "Off"
        QWidget #settings.passwordFree tooltip="Move protected apps (like Mac App Store apps) to the Trash without entering your admin password each time. Needs a one-time helper and Full Disk Access for Corvanta. Items always stay recoverable in the Trash."
          corvanta::SettingsRowIcon symbol=lock.shield
          corvanta::TintedLabel "Remove apps without additional password prompts"
          corvanta::CVButton #settings.passwordFree.setUp "Set Up…" tooltip="Show each step, with exactly which switches to turn on in System Settings. Nothing is removed."
      corvanta::HairlineDivider
      QWidget
        corvanta::SettingsSectionLabel "WATCHING"
        QWidget #settings.watch tooltip="When you drag an app to the Trash, offer to review and remove its leftover files. Off by default; it only ever offers a review and never deletes anything on its own."
          corvanta::SettingsRowIcon symbol=eye
          QWidget
            corvanta::TintedLabel "Watch for leftovers"
            corvanta::TintedLabel "Remove unwanted leftovers from uninstalled apps."
          corvanta::SwitchControl #settings.watch.switch
        QWidget #settings.watchWhileClosed tooltip="Keep watching for leftovers while Corvanta is closed. Adds a background login item (System Settings ▸ General ▸ Login Items & Extensions) that only ever opens a review; it never deletes anything on its own. Requires “Watch for leftovers” above." disabled
          corvanta::CheckBox #settings.watchWhileClosed.checkBox disabled
          corvanta::TintedLabel "Watch for leftovers while Corvanta is closed" disabled
        QWidget #settings.leftoverCheck tooltip="Once a week, even while Corvanta is closed, look for leftovers from apps that aren’t installed and send one notification when there are new ones. Clicking it opens Possible Orphans. It never ticks or removes anything. Adds a background login item (System Settings ▸ General ▸ Login Items & Extensions)."
          corvanta::SettingsRowIcon symbol=calendar.badge.clock
          QWidget
            corvanta::TintedLabel "Weekly leftover check"
            corvanta::TintedLabel "Once a week, get notified about leftovers from removed apps."
          corvanta::SwitchControl #settings.leftoverCheck.switch
      corvanta::HairlineDivider
      QWidget
        corvanta::SettingsSectionLabel "ADVANCED"
        QWidget #settings.developerFiles tooltip="Show an advanced section for finding regenerable developer build artifacts. Everything found stays at Review."
          corvanta::SettingsRowIcon symbol=hammer
          QWidget
            corvanta::TintedLabel "Show Developer Files"
            corvanta::TintedLabel "Surface regenerable dev build artifacts. Everything found stays at Review."
          corvanta::SwitchControl #settings.developerFiles.switch
      corvanta::HairlineDivider
      QWidget #settings.footer
        corvanta::CVButton #settings.checkForUpdates "Check for Updates" tooltip="Check dwo.software for a newer, signed version and install it with your approval. Corvanta never checks in the background - only when you choose to."
        corvanta::SettingsLinkButton #settings.safety "Safety & Privacy" tooltip="Read the read-only, Trash-first, no-telemetry safety guarantee and how confidence is decided."
          corvanta::SettingsLinkLabel "Safety & Privacy"
            corvanta::TintedLabel "Safety & Privacy"
            corvanta::SymbolLabel symbol=chevron.right
      corvanta::HairlineDivider
      QWidget
        corvanta::SettingsSectionLabel "SUPPORT"
        QWidget
          corvanta::CVButton #settings.reportBug "Report a Bug…" tooltip="Copies a bug report for support@dwo.software with your Corvanta version, macOS version and settings, and shows where to send it."
          corvanta::CVButton #settings.contactSupport "Contact Support…" tooltip="Copies a message for support@dwo.software with your version details, and shows where to send it."
)");
    // The expected tree says nothing about the checked state, so it is read from the switches
    // themselves.
    for (const char* name : {"settings.watch.switch", "settings.leftoverCheck.switch", "settings.developerFiles.switch"}) {
        EXPECT_FALSE(control(*popover, name)->isChecked()) << name;
    }
}

// Gives one open popover several answers in turn. An unknown status looks like off on screen, yet
// finderEnabled() still tells the two apart. The last answer returns to true after the unknown
// one, which shows that the row recovers.
TEST_F(SettingsPopoverTest, FinderStatusFollowsEachAnswer) {
    const auto popover = open();
    // Opening must have asked for the status by now. Calling an empty std::function would throw
    // instead of giving a clear failure.
    ASSERT_TRUE(finderAnswer);
    // The first element spells out the pair type, so that the bare braces after it can convert to
    // that type.
    for (const auto& [answer, on] : {std::pair<std::optional<bool>, bool>{true, true}, {false, false},
                                     {std::nullopt, false}, {true, true}}) {
        finderAnswer(answer);
        EXPECT_EQ(popover->finderEnabled(), answer);
        EXPECT_EQ(popover->findChild<QWidget*>("settings.finderRightClick.on")->isVisible(), on);
        EXPECT_EQ(popover->findChild<QWidget*>("settings.finderRightClick.off")->isVisible(), !on);
    }
}

// Each case sets the status the helper manager reports before opening, and the setup error after
// it. The error label is thereby also checked to follow a change made while the popover is open.
TEST_F(SettingsPopoverTest, PasswordFreeRowShowsReadinessAndTheSetupError) {
    // Only the end of the row differs between the cases, so dump holds just that and is appended
    // to the shared beginning.
    struct Case {
        LoginItemStatus status;
        std::optional<std::string> error;
        const char* dump;  // the trailing control
    };
    // The start of the row that the four cases share. Its indentation counts from the row and not
    // from the popover, because dumpOf() starts at the named widget.
    const std::string passwordFreeRow =
        "QWidget #settings.passwordFree tooltip=\"Move protected apps (like Mac App Store apps) to the Trash without "
        "entering your admin password each time. Needs a one-time helper and Full Disk Access for Corvanta. Items "
        "always stay recoverable in the Trash.\"\n"
        "  corvanta::SettingsRowIcon symbol=lock.shield\n"
        "  corvanta::TintedLabel \"Remove apps without additional password prompts\"\n";
    // Enabled gives the badge, not registered gives "Set Up…", waiting for approval gives "Finish
    // Setup…" and an unknown status gives plain text with nothing to click.
    const Case cases[] = {
        {LoginItemStatus::enabled, std::nullopt, R"(  corvanta::SettingsOnBadge #settings.passwordFree.on
    corvanta::SymbolLabel symbol=checkmark.circle.fill
    corvanta::TintedLabel "On"
)"},
        {LoginItemStatus::notRegistered, std::nullopt, R"(  corvanta::CVButton #settings.passwordFree.setUp "Set Up…" tooltip="Show each step, with exactly which switches to turn on in System Settings. Nothing is removed."
)"},
        {LoginItemStatus::unknown, std::nullopt, R"(  corvanta::TintedLabel #settings.passwordFree.unavailable "Unavailable"
)"},
        {LoginItemStatus::requiresApproval, std::string("The helper could not be installed."),
         R"(  corvanta::CVButton #settings.passwordFree.setUp "Finish Setup…" tooltip="Show each step, with exactly which switches to turn on in System Settings. Nothing is removed."
)"},
    };
    for (const Case& c : cases) {
        bench.helperManager->currentStatus = c.status;
        const auto popover = open();
        AppModelTestAccess::set(model->helperSetupError, c.error);
        settle();
        EXPECT_EQ(dumpOf(*popover, "settings.passwordFree").toStdString(), passwordFreeRow + c.dump);
        // The label exists in every case and is merely hidden when there is no error, so it can be
        // read without a null check. Its text must be empty then too, not left over from an
        // earlier error.
        auto* error = popover->findChild<QLabel*>("settings.passwordFree.error");
        EXPECT_EQ(error->isVisible(), c.error.has_value());
        EXPECT_EQ(error->text().toStdString(), c.error.value_or(""));
    }
}

// First makes the conditions of all three notes true at once, so that one note cannot depend on
// another being hidden. Then it withdraws them and checks that the notes go.
TEST_F(SettingsPopoverTest, WatchingNotesFollowTheirConditions) {
    const auto popover = open();
    AppModelTestAccess::set(model->sentinelEnabled, true);
    AppModelTestAccess::set(model->agentOffInLoginItems, true);
    AppModelTestAccess::set(model->leftoverCheckEnabled, true);
    AppModelTestAccess::set(model->leftoverCheckOffInLoginItems, true);
    AppModelTestAccess::set(model->leftoverCheckNotificationsAllowed, false);
    settle();
    // The row was disabled in the all-off tree. Switching watching on is what frees it, even with
    // the agent's login item off.
    EXPECT_TRUE(popover->findChild<QWidget*>("settings.watchWhileClosed")->isEnabled());
    EXPECT_EQ(dumpOf(*popover, "settings.agentNote").toStdString(), R"(QWidget #settings.agentNote
  corvanta::TintedLabel "Switched off in System Settings ▸ General ▸ Login Items."
  corvanta::SettingsLinkButton #settings.agentNote.open "Open Login Items" tooltip="Opens System Settings ▸ General ▸ Login Items, where you can let Corvanta watch for leftovers while it is closed."
    corvanta::SettingsLinkLabel "Open Login Items"
      corvanta::TintedLabel "Open Login Items"
      corvanta::SymbolLabel symbol=chevron.right
)");
    EXPECT_EQ(dumpOf(*popover, "settings.leftoverCheckNote").toStdString(), R"(QWidget #settings.leftoverCheckNote
  corvanta::TintedLabel "Switched off in System Settings ▸ General ▸ Login Items."
  corvanta::SettingsLinkButton #settings.leftoverCheckNote.open "Open Login Items" tooltip="Opens System Settings ▸ General ▸ Login Items, where you can let the weekly leftover check run while Corvanta is closed."
    corvanta::SettingsLinkLabel "Open Login Items"
      corvanta::TintedLabel "Open Login Items"
      corvanta::SymbolLabel symbol=chevron.right
)");
    EXPECT_EQ(dumpOf(*popover, "settings.notificationsNote").toStdString(), R"(QWidget #settings.notificationsNote
  corvanta::TintedLabel "Notifications are off for Corvanta. Turn them on in System Settings ▸ Notifications."
  corvanta::SettingsLinkButton #settings.notificationsNote.open "Open in System Settings" tooltip="Opens Corvanta’s page in System Settings ▸ Notifications, where you can allow its notifications."
    corvanta::SettingsLinkLabel "Open in System Settings"
      corvanta::TintedLabel "Open in System Settings"
      corvanta::SymbolLabel symbol=chevron.right
)");
    // The left insets place each note relative to its row: the agent's note, at 48, starts further
    // in than the check box row it belongs to, at 28.
    EXPECT_EQ(popover->findChild<QWidget*>("settings.watchWhileClosed")->contentsMargins().left(), 28);
    EXPECT_EQ(popover->findChild<QWidget*>("settings.agentNote")->contentsMargins().left(), 48);
    EXPECT_EQ(popover->findChild<QWidget*>("settings.notificationsNote")->contentsMargins().left(), 32);

    // Watching off: the agent's note goes although its login item is still off; the box keeps its value.
    AppModelTestAccess::set(model->sentinelEnabled, false);
    // Set while the row is disabled: the box below must still show the tick, since being disabled
    // and being unticked are separate states.
    AppModelTestAccess::set(model->agentEnabled, true);
    // No value means that the permission is not known. The note needs a definite false, so it has
    // to disappear here just as it would for true.
    AppModelTestAccess::set(model->leftoverCheckNotificationsAllowed, std::nullopt);
    settle();
    EXPECT_FALSE(popover->findChild<QWidget*>("settings.agentNote")->isVisible());
    EXPECT_FALSE(popover->findChild<QWidget*>("settings.watchWhileClosed")->isEnabled());
    EXPECT_TRUE(control<QCheckBox>(*popover, "settings.watchWhileClosed.checkBox")->isChecked());
    EXPECT_FALSE(popover->findChild<QWidget*>("settings.notificationsNote")->isVisible());
}

// Follows a change both ways: a click has to reach the model, and a value set in the model has to
// reach the control without starting another write.
TEST_F(SettingsPopoverTest, SwitchesWriteThroughTheModelAndFollowItWithoutEcho) {
    const auto popover = open();
    auto* watch = control(*popover, "settings.watch.switch");
    auto* whileClosed = control<QCheckBox>(*popover, "settings.watchWhileClosed.checkBox");
    auto* check = control(*popover, "settings.leftoverCheck.switch");
    auto* developer = control(*popover, "settings.developerFiles.switch");
    QTest::mouseClick(watch, Qt::LeftButton);
    settle();
    EXPECT_TRUE(model->sentinelEnabled());
    EXPECT_TRUE(watch->isChecked());
    EXPECT_TRUE(whileClosed->isEnabled());

    // A refused change leaves the control showing the model's value.
    bench.sentinelAgentManager->registerAnswer = fail(LoginItemError{"Refused."});
    QTest::mouseClick(whileClosed, Qt::LeftButton);
    settle();
    EXPECT_FALSE(model->agentEnabled());
    EXPECT_FALSE(whileClosed->isChecked());
    // From here on the registration succeeds, so the same click that was refused a moment ago now
    // has to go through.
    bench.sentinelAgentManager->registerAnswer = HelperReadiness::ready;
    QTest::mouseClick(whileClosed, Qt::LeftButton);
    QTest::mouseClick(check, Qt::LeftButton);
    QTest::mouseClick(developer, Qt::LeftButton);
    settle();
    EXPECT_TRUE(model->agentEnabled());
    EXPECT_TRUE(model->leftoverCheckEnabled());
    EXPECT_TRUE(model->showDeveloperFiles());
    // Two calls for the agent: the refused attempt and the accepted one. The weekly check was
    // clicked once and is registered once.
    EXPECT_EQ(bench.sentinelAgentManager->registerCalls, 2);
    EXPECT_EQ(bench.leftoverCheckJob->registerCalls, 1);

    // Changes from the model reach the controls and are not written back.
    AppModelTestAccess::set(model->sentinelEnabled, false);
    AppModelTestAccess::set(model->agentEnabled, false);
    AppModelTestAccess::set(model->showDeveloperFiles, false);
    settle();
    EXPECT_FALSE(watch->isChecked());
    EXPECT_FALSE(whileClosed->isChecked());
    EXPECT_FALSE(developer->isChecked());
    // The values above were set directly in the model. If following them had set off the controls'
    // own handlers, the agent would have been unregistered here.
    EXPECT_EQ(bench.sentinelAgentManager->unregisterCalls, 0);
    // The click on the developer switch stored true, and the later direct change to false does not
    // touch the stored value. A false here would mean that the switch had written back what it was
    // told.
    EXPECT_TRUE(bench.defaults->boolForKey(AppModel::showDeveloperFilesKey));
}

// Opens a new popover for each control and clicks it. A control with a flow must find
// showingSettings already false when the flow runs; for a control without one, the loop checks
// just that the popover closed.
TEST_F(SettingsPopoverTest, EveryControlThatLeadsElsewhereClosesThePopoverFirst) {
    struct Case {
        // The object name of the control to click.
        const char* control;
        std::string call;  // empty: a model flag instead of a flow
    };
    const Case cases[] = {
        {"settings.finderRightClick.open", "openFinderSettings"},
        {"settings.agentNote.open", ""},
        {"settings.leftoverCheckNote.open", ""},
        {"settings.notificationsNote.open",
         "open x-apple.systempreferences:com.apple.Notifications-Settings.extension?id=com.dwo.corvanta"},
        {"settings.checkForUpdates", "checkForUpdates"},
        {"settings.reportBug", "reportBug on"},
        {"settings.contactSupport", "contactSupport on"},
        {"settings.passwordFree.setUp", ""},
        {"settings.safety", ""},
    };
    // The buttons inside the notes can be clicked only while the notes are shown, so the
    // conditions of all three are met before the loop.
    AppModelTestAccess::set(model->sentinelEnabled, true);
    AppModelTestAccess::set(model->agentOffInLoginItems, true);
    AppModelTestAccess::set(model->leftoverCheckEnabled, true);
    AppModelTestAccess::set(model->leftoverCheckOffInLoginItems, true);
    AppModelTestAccess::set(model->leftoverCheckNotificationsAllowed, false);
    for (const Case& c : cases) {
        // The click of the previous turn cleared showingSettings and may have raised one of the
        // other two flags, so each turn starts again from an open popover with nothing pending.
        AppModelTestAccess::set(model->showingSettings, true);
        AppModelTestAccess::set(model->pendingHelperSetupInfo, false);
        AppModelTestAccess::set(model->showingSafetyInfo, false);
        const auto popover = open();
        // Gives the Finder status a known value, which is why the two support flows are expected
        // to report "on" and not "unknown".
        finderAnswer(true);
        // Opening has itself logged "checkFinder". Clearing the log leaves the click's own call as
        // the single entry, at index 0.
        log = {};
        QTest::mouseClick(control(*popover, c.control), Qt::LeftButton);
        EXPECT_FALSE(model->showingSettings()) << c.control;
        if (c.call.empty()) continue;
        ASSERT_EQ(log.calls.size(), 1u) << c.control;
        EXPECT_EQ(log.calls[0], c.call);
        EXPECT_FALSE(log.openAtCall[0]) << c.control << " acted before closing";
    }
    // Safety is the last case and its turn began with this flag cleared, so the value comes from
    // that click and not from an earlier turn.
    EXPECT_TRUE(model->showingSafetyInfo());
}

// No settings window holds the switch: the click switches the login item on, and the note goes.
TEST_F(SettingsPopoverTest, OpenLoginItemsSwitchesThatLoginItemOnAndChecksAgain) {
    AppModelTestAccess::set(model->sentinelEnabled, true);
    AppModelTestAccess::set(model->agentEnabled, true);
    AppModelTestAccess::set(model->leftoverCheckEnabled, true);
    // The statuses are set in the managers, not as flags in the model, because opening the popover
    // reads the login items again and would work from what the managers report.
    bench.sentinelAgentManager->currentStatus = LoginItemStatus::requiresApproval;
    bench.leftoverCheckJob->currentStatus = LoginItemStatus::requiresApproval;
    model->refreshBackgroundItemStatus();
    ASSERT_TRUE(model->agentOffInLoginItems());

    auto popover = open();
    QTest::mouseClick(control(*popover, "settings.agentNote.open"), Qt::LeftButton);
    // The registration runs off the main thread while the window shows the work running.
    EXPECT_TRUE(model->isWorking());
    // The click has only queued the registration. The bench executor runs it inside settle(), so
    // the count moves from 0 to 1 after that call.
    EXPECT_EQ(bench.sentinelAgentManager->registerCalls, 0);
    settle();
    EXPECT_FALSE(model->isWorking());
    EXPECT_EQ(bench.sentinelAgentManager->registerCalls, 1);
    // Only the login item whose note was clicked is registered. The weekly check stays switched
    // off, and its own note remains for the second half of the test.
    EXPECT_EQ(bench.leftoverCheckJob->registerCalls, 0);
    EXPECT_FALSE(model->agentOffInLoginItems());
    EXPECT_TRUE(model->leftoverCheckOffInLoginItems());

    // The first click closed the settings, so the flag is raised again before the next popover
    // opens.
    AppModelTestAccess::set(model->showingSettings, true);
    // The new popover is built before the assignment destroys the old one, so for a moment both
    // exist on the same model.
    popover = open();
    QTest::mouseClick(control(*popover, "settings.leftoverCheckNote.open"), Qt::LeftButton);
    settle();
    EXPECT_EQ(bench.leftoverCheckJob->registerCalls, 1);
    EXPECT_FALSE(model->leftoverCheckOffInLoginItems());
}

TEST_F(SettingsPopoverTest, SetUpRaisesTheSetupDialogAfterClosing) {
    const auto popover = open();
    // Starts as true, the failing value, so the test also fails if the observer is not called at
    // all.
    bool openWhenRaised = true;
    // The observer runs before a change is applied. When showingSettings is about to fall it still
    // reads true, so openWhenRaised becomes true; when the dialog flag is about to rise,
    // showingSettings already reads false, so it becomes false. Once the dialog flag is set, later
    // changes are ignored, and the value left is the one from the moment of raising.
    const auto watch = model->observeWillChange([&] {
        if (!model->pendingHelperSetupInfo()) openWhenRaised = model->showingSettings();
    });
    QTest::mouseClick(control(*popover, "settings.passwordFree.setUp"), Qt::LeftButton);
    EXPECT_TRUE(model->pendingHelperSetupInfo());
    EXPECT_FALSE(openWhenRaised);
}

// Looks at construction alone first, then at activation. The popovers here are not shown, so
// whatever is refreshed comes from building them or from the signal.
TEST_F(SettingsPopoverTest, OpeningAndActivationRefreshWhatTheSystemCanChange) {
    // Brings the helper to a known answer of true, so that forgetting it can be seen as a change
    // to no value.
    bench.helperManager->currentStatus = LoginItemStatus::enabled;
    model->refreshHelperReadiness();
    settle();
    ASSERT_EQ(model->helperResponds(), true);

    // Opening asks for the Finder status, forgets the helper's last answer so it is asked again,
    // and reads the login items; without the weekly check it asks nothing about notifications.
    bench.notifier->allowed = false;
    AppModelTestAccess::set(model->sentinelEnabled, true);
    AppModelTestAccess::set(model->agentEnabled, true);
    bench.sentinelAgentManager->currentStatus = LoginItemStatus::requiresApproval;
    auto popover = std::make_unique<SettingsPopover>(*model, *bridge, flows());
    EXPECT_EQ(model->helperResponds(), std::nullopt);
    // Checked before settle(), while the new probe is still waiting on the executor.
    EXPECT_TRUE(AppModelTestAccess::helperProbeInFlight(*model));
    EXPECT_EQ(log.calls, std::vector<std::string>{"checkFinder"});
    settle();
    EXPECT_TRUE(model->agentOffInLoginItems());
    // The notifier would answer false. That the value stays unknown shows that it was not asked
    // while the weekly check is off.
    EXPECT_EQ(model->leftoverCheckNotificationsAllowed(), std::nullopt);
    // Destroyed before the next one is built, so that a single popover answers the activation
    // below and "checkFinder" is logged once.
    popover.reset();

    // While a probe runs, opening leaves the helper's answer alone.
    AppModelTestAccess::helperProbeInFlight(*model) = true;
    // False can be told both from no value, which forgetting would leave, and from the true that
    // the helper answered earlier.
    AppModelTestAccess::set(model->helperResponds, false);
    AppModelTestAccess::set(model->leftoverCheckEnabled, true);
    popover = std::make_unique<SettingsPopover>(*model, *bridge, flows());
    EXPECT_EQ(model->helperResponds(), false);
    settle();
    EXPECT_EQ(model->leftoverCheckNotificationsAllowed(), false);

    // Activation asks again but keeps the helper's answer.
    log = {};
    // The notifier and the agent now report the opposite of what was read before, so values kept
    // from the last reading would fail the checks below.
    bench.notifier->allowed = true;
    bench.sentinelAgentManager->currentStatus = LoginItemStatus::enabled;
    // Sends the application's signal by hand, so the test does not depend on the window system
    // really activating it.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    settle();
    EXPECT_EQ(log.calls, std::vector<std::string>{"checkFinder"});
    EXPECT_EQ(model->leftoverCheckNotificationsAllowed(), true);
    EXPECT_FALSE(model->agentOffInLoginItems());
    EXPECT_EQ(model->helperResponds(), false);
}

TEST_F(SettingsPopoverTest, SectionsScrollOnlyWhenTallerThanTheirLimit) {
    // The cap is far above any likely height, so the sections take their natural size. The popover
    // is a temporary that ends with this statement; what remains is a plain number.
    const auto natural = open(100000)->findChild<QWidget*>("settings.sections")->height();
    // Makes sure that 200, the last cap below, really is smaller than the content.
    ASSERT_GT(natural, 300);
    // Tests the boundary itself: a cap equal to the content does not scroll, and one pixel less
    // does.
    for (const auto& [cap, scrolls] : {std::pair{natural, false}, {natural - 1, true}, {200, true}}) {
        const auto popover = open(cap);
        EXPECT_EQ(popover->sectionsScroll(), scrolls) << cap;
        const auto* scroll = popover->findChild<QScrollArea*>("settings.scroll");
        // Without scrolling there is no scroll area at all, not a hidden one. The assertion is
        // fatal because the checks that follow depend on it.
        ASSERT_EQ(scroll != nullptr, scrolls);
        if (scroll != nullptr) {
            // The four leading spaces put the scroll area directly inside the capped box, which
            // stands two spaces in.
            EXPECT_TRUE(uiDump(*popover).contains("    QScrollArea #settings.scroll\n"));
            EXPECT_EQ(scroll->height(), cap);
            EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);  // opens at the top
            // The range must be the part of the content that does not fit: sections 700 high in a
            // viewport of 200 would give 500. This fails if the sections were squeezed to the cap
            // instead of keeping their height.
            EXPECT_EQ(scroll->verticalScrollBar()->maximum(),
                      popover->findChild<QWidget*>("settings.sections")->height() - scroll->viewport()->height());
        }
    }
}

// How far the darkest or brightest pixel of a picture lies from its corner (the background), in grey levels.
int contrastOf(const QImage& picture) {
    // Takes the top left pixel for the background, so the picture must not be empty and nothing
    // may be drawn in that corner.
    const int background = qGray(picture.pixel(0, 0));
    int most = 0;
    for (int y = 0; y < picture.height(); ++y) {
        // The absolute difference serves dark marks on light and light marks on dark alike. With a
        // background of 240 and pixels of 40 and 250, the differences are 200 and 10, and the
        // result is 200.
        for (int x = 0; x < picture.width(); ++x) most = std::max(most, std::abs(qGray(picture.pixel(x, y)) - background));
    }
    return most;
}

TEST_F(SettingsPopoverTest, ADisabledCheckBoxAndItsTextLookDisabledInBothAppearances) {
    const auto popover = open();
    const auto* row = popover->findChild<QWidget*>("settings.watchWhileClosed");
    // The row holds a single label and a single check box, so both are found by type without a
    // name.
    auto* text = row->findChild<QLabel*>();
    auto* box = row->findChild<QCheckBox*>();
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        // Set on the popover so that the row inside it takes the colours over; the same widgets
        // are tested in light and then in dark.
        popover->setPalette(designPalette(appearance));
        // Switches watching on or off, which is what enables the row, and takes pictures of the
        // text and the box. The box's value is left alone, so the enabled state is what differs
        // between the pictures.
        const auto pictures = [&](bool enabled) {
            AppModelTestAccess::set(model->sentinelEnabled, enabled);
            settle();
            EXPECT_EQ(row->isEnabled(), enabled);
            return std::pair{text->grab().toImage(), box->grab().toImage()};
        };
        const auto [enabledText, enabledBox] = pictures(true);
        const auto [disabledText, disabledBox] = pictures(false);
        // Demands less than two thirds of the enabled contrast, written without division. With 150
        // enabled, a disabled 99 passes (297 < 300) and 100 does not (300 < 300).
        EXPECT_LT(contrastOf(disabledText) * 3, contrastOf(enabledText) * 2);
        EXPECT_LT(contrastOf(disabledBox) * 3, contrastOf(enabledBox) * 2);
    }
}

// As in the window: the popover is a modal layer, whose Tab cycles without the scroll view's help.
TEST_F(SettingsPopoverTest, EveryTabStopShowsFocusAndIsScrolledIntoView) {
    QWidget window;
    window.resize(700, 460);
    auto* anchor = new QWidget(&window);
    anchor->setGeometry(600, 10, 30, 24);
    OverlayHost overlays(&window, 1);
    // The cap of 200 forces the sections to scroll, so some tab stops start out of sight.
    auto* popover = new SettingsPopover(*model, *bridge, flows(), 200);
    overlays.setLayer(OverlayHost::Layer{0}, new SettingsPopoverLayer(anchor, popover, {}));
    window.show();
    window.activateWindow();
    // Keyboard focus needs an active window; without one, focusWidget() could be null for reasons
    // that have nothing to do with the popover.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    settle();
    const auto* scroll = popover->findChild<QScrollArea*>("settings.scroll");
    ASSERT_NE(scroll, nullptr);

    std::vector<QWidget*> stops;
    // Presses Tab until the first stop comes round again. With the nine stops expected below, the
    // tenth press ends the loop; the limit of 30 stops it if focus never returns there.
    for (int press = 0; press < 30; ++press) {
        // Sent to the window and not to a widget, so the key takes the route of a real press and
        // the layer can act on it.
        QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        if (!stops.empty() && focused == stops.front()) break;
        stops.push_back(focused);
        if (scroll->viewport()->isAncestorOf(focused)) {
            // The stop's rectangle in viewport coordinates. It must lie wholly inside, since a
            // control that is partly cut off would not do.
            const QRect shown(focused->mapTo(scroll->viewport(), QPoint(0, 0)), focused->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(shown)) << focused->objectName().toStdString();
        }
    }
    // Tab wrapping round to the first stop, itself just in sight, brings back the row it belongs to.
    stops.back()->setFocus(Qt::TabFocusReason);
    const QWidget* firstRow = popover->findChild<QWidget*>("settings.finderRightClick");
    auto& bar = *scroll->verticalScrollBar();
    // Scrolls until the first stop lies one pixel below the top edge. The link is then in sight,
    // but the top of its row, with the title, is cut off.
    bar.setValue(stops.front()->mapTo(scroll->widget(), QPoint(0, 0)).y() - 1);
    // At 0 the row would be in sight already, and the check after the next Tab would prove
    // nothing.
    ASSERT_GT(bar.value(), 0);
    QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), stops.front());
    // Asks for the whole row and not just the focused link, which was visible before the key was
    // pressed.
    EXPECT_TRUE(scroll->viewport()->rect().contains(QRect(firstRow->mapTo(scroll->viewport(), QPoint(0, 0)), firstRow->size())));
    // One joined string checks which stops there are and their order together. The "while closed"
    // check box is missing from it because watching is off and a disabled control takes no focus.
    QStringList names;
    for (const QWidget* stop : stops) names << stop->objectName();
    EXPECT_EQ(names.join(' ').toStdString(),
              "settings.finderRightClick.open settings.passwordFree.setUp settings.watch.switch "
              "settings.leftoverCheck.switch settings.developerFiles.switch settings.checkForUpdates settings.safety "
              "settings.reportBug settings.contactSupport");

    // Compares each stop with itself, focused and unfocused, so that a focus mark which vanishes
    // in one of the two palettes is caught.
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        window.setPalette(designPalette(appearance));
        for (QWidget* stop : stops) {
            stop->setFocus(Qt::TabFocusReason);
            const QImage focused = stop->grab().toImage();
            stop->clearFocus();
            EXPECT_NE(stop->grab().toImage(), focused)
                << stop->objectName().toStdString() << (appearance == Appearance::dark ? " dark" : " light");
        }
    }
}

}  // namespace
}  // namespace corvanta
