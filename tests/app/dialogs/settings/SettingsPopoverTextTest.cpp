/*
 * Checks the rules behind the settings popover's height limit, controls, notes and texts by
 * calling plain functions with values, without building a widget. Where a rule has several inputs,
 * a table pairs them with the expected result and a loop runs through it. The popover's own tests
 * check that the widgets follow these results.
 */
#include "app/dialogs/settings/SettingsPopoverText.h"
#include "app/views/design/surfaces/HeightLimit.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvanta {
namespace {

namespace Text = SettingsPopoverText;
using Kind = Text::AdminTrailing::Kind;

TEST(SettingsPopoverText, SectionsHeightLimit) {
    struct Case {
        // A fixed cap; when present it is the limit, whatever space is available.
        std::optional<int> cap;
        // The height there is to work with; no value means that it is not known.
        std::optional<int> available;
        int limit;
    };
    // The allowance is 140. A height of 1000 leaves 860; 300 would leave 160 and is raised to the
    // minimum of 240; 380 lands exactly on 240, and 381 is the first to exceed it. With neither
    // value given, the result is the largest int, which amounts to no limit.
    const Case cases[] = {
        {std::nullopt, 300, 240},   // the lowest limit, not 160
        {std::nullopt, 1000, 860},  // available minus the allowance
        {std::nullopt, 380, 240},
        {std::nullopt, 381, 241},
        {100, 1000, 100},  // a fixed cap has no minimum
        {std::nullopt, std::nullopt, std::numeric_limits<int>::max()},
    };
    for (const Case& c : cases) {
        // Prints -1 when no available height was given, to tell that case from a real height.
        EXPECT_EQ(Text::sectionsHeightLimit(c.cap, c.available), c.limit) << c.available.value_or(-1);
    }
    // Content exactly as high as the limit still fits; scrolling starts one pixel above it.
    EXPECT_FALSE(scrollsBeyond(500, 500));
    EXPECT_TRUE(scrollsBeyond(501, 500));
}

TEST(SettingsPopoverText, PasswordFreeTrailingControl) {
    struct Case {
        HelperReadiness helper;
        // The helper's last answer, or no value while there is none.
        std::optional<bool> responds;
        bool fullDiskAccess;
        bool reopen;
        Text::AdminTrailing trailing;
    };
    // The badge needs a ready helper, disk access and no reopening left to do. A helper that has
    // not answered yet still counts as on, but a definite false does not. The other kinds carry no
    // text, as only the button has a label.
    const Case cases[] = {
        {HelperReadiness::ready, std::nullopt, true, false, {Kind::onBadge, ""}},
        {HelperReadiness::ready, true, true, false, {Kind::onBadge, ""}},
        {HelperReadiness::ready, false, true, false, {Kind::button, "Finish Setup…"}},
        {HelperReadiness::ready, true, false, false, {Kind::button, "Finish Setup…"}},
        {HelperReadiness::ready, true, true, true, {Kind::button, "Finish Setup…"}},
        {HelperReadiness::needsApproval, std::nullopt, true, false, {Kind::button, "Finish Setup…"}},
        {HelperReadiness::notInstalled, std::nullopt, true, false, {Kind::button, "Set Up…"}},
        {HelperReadiness::unavailable, std::nullopt, true, false, {Kind::unavailable, ""}},
    };
    for (const Case& c : cases) {
        PasswordFreeSetup setup;
        setup.helper = c.helper;
        setup.helperResponds = c.responds;
        setup.fullDiskAccess = c.fullDiskAccess;
        setup.reopenNeeded = c.reopen;
        EXPECT_EQ(Text::adminTrailing(setup), c.trailing) << toString(c.helper) << c.responds.value_or(2);
    }
}

TEST(SettingsPopoverText, NotesAndControlsFollowTheirSwitches) {
    struct Case {
        const char* name;
        Text::Inputs inputs;
        // The expected results. agentEnabled stands for whether the check box can be used, not for
        // the input of the same name, which is true in every case.
        bool agentNote, agentEnabled, checkNote, notificationsNote;
    };
    // The arguments are in the order watch, agent off, check, check off, permission; the table
    // below is hard to read without it.
    const auto inputs = [](bool watch, bool agentOff, bool check, bool checkOff, std::optional<bool> allowed) {
        Text::Inputs in;
        in.sentinelEnabled = watch;
        in.agentEnabled = true;
        in.agentOffInLoginItems = agentOff;
        in.leftoverCheckEnabled = check;
        in.leftoverCheckOffInLoginItems = checkOff;
        in.leftoverCheckNotificationsAllowed = allowed;
        return in;
    };
    // A note needs its own switch on as well as its condition. With the weekly check off, neither
    // a switched-off login item nor a refused permission shows anything, and an unknown permission
    // stays silent even with the check on.
    const Case cases[] = {
        {"all off", inputs(false, false, false, false, std::nullopt), false, false, false, false},
        {"watch off hides the agent note", inputs(false, true, false, false, std::nullopt), false, false, false, false},
        {"agent off in login items", inputs(true, true, false, false, std::nullopt), true, true, false, false},
        {"check off hides both notes", inputs(false, false, false, true, false), false, false, false, false},
        {"check off in login items", inputs(false, false, true, true, true), false, false, true, false},
        {"permission unknown", inputs(false, false, true, false, std::nullopt), false, false, false, false},
        {"permission refused", inputs(false, false, true, false, false), false, false, false, true},
    };
    for (const Case& c : cases) {
        const auto shown = Text::present(c.inputs);
        EXPECT_EQ(shown.agentLoginItemsNote, c.agentNote) << c.name;
        EXPECT_EQ(shown.watchWhileClosedEnabled, c.agentEnabled) << c.name;
        EXPECT_TRUE(shown.watchWhileClosedOn) << c.name;  // a disabled check box still shows its value
        EXPECT_EQ(shown.leftoverCheckLoginItemsNote, c.checkNote) << c.name;
        EXPECT_EQ(shown.notificationsNote, c.notificationsNote) << c.name;
    }
}

TEST(SettingsPopoverText, FinderStatusIsOnOnlyWhenKnownToBeOn) {
    // An unknown status gives false, the same as a definite off.
    for (const auto& [status, on] : {std::pair<std::optional<bool>, bool>{std::nullopt, false}, {false, false}, {true, true}}) {
        Text::Inputs in;
        in.finderEnabled = status;
        EXPECT_EQ(Text::present(in).finderOn, on);
    }
}

TEST(SettingsPopoverText, NotificationSettingsURLAppendsTheIdentifierUnchanged) {
    EXPECT_EQ(Text::notificationSettingsURL(std::string("com.dwo.corvanta")),
              "x-apple.systempreferences:com.apple.Notifications-Settings.extension?id=com.dwo.corvanta");
    // An escape that is already there must stay as it is; encoding it again would turn "%20" into
    // "%2520".
    EXPECT_EQ(Text::notificationSettingsURL(std::string("a%20b")),
              "x-apple.systempreferences:com.apple.Notifications-Settings.extension?id=a%20b");
    // A missing or empty identifier, or one with a space or line break, gives no address at all
    // instead of a malformed one.
    for (const auto& bundleID : {std::optional<std::string>(), std::optional<std::string>(""),
                                 std::optional<std::string>("com.dwo corvanta"), std::optional<std::string>("a\nb")}) {
        EXPECT_EQ(Text::notificationSettingsURL(bundleID), std::nullopt) << bundleID.value_or("(none)");
    }
}

TEST(SettingsPopoverText, HelpsNameTheWebSiteAndTheSupportAddress) {
    // The site and the support address are passed in, so the expected sentences must contain
    // exactly what was given.
    EXPECT_EQ(Text::checkForUpdatesHelp("dwo.software"),
              "Check dwo.software for a newer, signed version and install it with your approval. Corvanta never "
              "checks in the background - only when you choose to.");
    EXPECT_EQ(Text::reportBugHelp("help@example.com"),
              "Copies a bug report for help@example.com with your Corvanta version, macOS version and settings, and "
              "shows where to send it.");
    EXPECT_EQ(Text::contactSupportHelp("help@example.com"),
              "Copies a message for help@example.com with your version details, and shows where to send it.");
}

}  // namespace
}  // namespace corvanta
