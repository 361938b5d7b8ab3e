/*
 * Runs PasswordFreeSetup through tables of helper readiness, Full Disk Access, a pending reopen
 * and the helper's probe answer. The first table checks what is derived from one setup together:
 * the steps shown, the current step and the settings button. The later tests cover which steps
 * count as done, the instruction texts, and how system facts such as the login item status become
 * the inputs of a setup.
 */
#include "app/model/PasswordFreeSetup.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using Step = PasswordFreeStep;
using R = HelperReadiness;

struct SetupCase {
    const char* name;
    PasswordFreeSetup setup;
    std::vector<Step> steps;
    std::optional<Step> current;
    std::optional<std::string> button;
};

// Fills the aggregate by position, so the argument order must follow its field order. The last two
// values leave the background section unnamed and put the app in the Applications folder; the text
// test overrides both.
PasswordFreeSetup setup(R helper, bool fullDiskAccess, bool reopenNeeded, std::optional<bool> responds) {
    return {helper, fullDiskAccess, reopenNeeded, responds, std::nullopt, "Applications"};
}

TEST(PasswordFreeSetupTest, StepsCurrentStepAndButtonFollowReadinessAndFullDiskAccess) {
    const std::vector<Step> basic{Step::install, Step::switchOn, Step::fullDiskAccess};
    // Repair is listed only when a ready helper has failed its probe, and reopen only when a
    // reopen is needed. The other three steps are listed in each case below.
    const std::vector<Step> all{Step::install, Step::switchOn, Step::repair, Step::fullDiskAccess, Step::reopen};
    // The current step is the first listed one not yet done: with a ready, answering helper and
    // access granted, a needed reopen is all that is left. An unavailable helper has no current
    // step even though steps are listed. The button follows from this: no current step means no
    // button, a helper not installed gives "Set Up", and the other cases give "Finish Setup".
    const SetupCase cases[] = {
        {"not installed", setup(R::notInstalled, false, false, std::nullopt), basic, Step::install, "Set Up\u2026"},
        {"awaiting approval", setup(R::needsApproval, false, false, std::nullopt), basic, Step::switchOn,
         "Finish Setup\u2026"},
        {"not answering, access granted after launch", setup(R::ready, true, true, false), all, Step::repair,
         "Finish Setup\u2026"},
        {"ready, no Full Disk Access", setup(R::ready, false, false, true), basic, Step::fullDiskAccess,
         "Finish Setup\u2026"},
        {"ready, answering, access since launch", setup(R::ready, true, false, true), basic, std::nullopt,
         std::nullopt},
        {"ready, not probed yet", setup(R::ready, true, false, std::nullopt), basic, std::nullopt, std::nullopt},
        {"ready, only the reopen left", setup(R::ready, true, true, true),
         {Step::install, Step::switchOn, Step::fullDiskAccess, Step::reopen}, Step::reopen, "Finish Setup\u2026"},
        {"unavailable", setup(R::unavailable, false, true, std::nullopt),
         {Step::install, Step::switchOn, Step::fullDiskAccess, Step::reopen}, std::nullopt, std::nullopt},
        // A probe answer does not count while the helper is not ready.
        {"not installed with a stale failed probe", setup(R::notInstalled, true, false, false), basic, Step::install,
         "Set Up\u2026"},
    };
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.setup.steps(), c.steps);
        EXPECT_EQ(c.setup.currentStep(), c.current);
        EXPECT_EQ(c.setup.settingsButtonTitle(), c.button);
    }
}

// Asks about all steps, including ones the setup would not list. Repair counts as done unless a
// ready helper failed its probe, and reopen counts as done unless it is needed. So a helper not
// installed, without access and with a reopen pending, has only repair done.
TEST(PasswordFreeSetupTest, DoneStepsPerReadiness) {
    struct DoneCase {
        PasswordFreeSetup setup;
        std::vector<Step> done;
    };
    const DoneCase cases[] = {
        {setup(R::notInstalled, false, true, std::nullopt), {Step::repair}},
        {setup(R::needsApproval, true, false, std::nullopt),
         {Step::install, Step::repair, Step::fullDiskAccess, Step::reopen}},
        {setup(R::ready, false, false, false), {Step::install, Step::switchOn, Step::reopen}},
        {setup(R::ready, true, false, true), {Step::install, Step::switchOn, Step::repair, Step::fullDiskAccess,
                                              Step::reopen}},
    };
    for (const DoneCase& c : cases) {
        std::vector<Step> done;
        // The done steps are collected in the order of allPasswordFreeSteps, so the expected lists
        // must keep that order too.
        for (Step step : allPasswordFreeSteps)
            if (c.setup.isDone(step)) done.push_back(step);
        EXPECT_EQ(done, c.done);
    }
}

// Instructions can be asked for any step, not just the current one: the repair text is read here
// while the helper still awaits approval. Without a section name the switch-on text describes the
// list instead of quoting its title.
TEST(PasswordFreeSetupTest, InstructionTexts) {
    PasswordFreeSetup named = setup(R::needsApproval, false, false, std::nullopt);
    named.backgroundSectionName = "Background App Activity";
    named.appFolderName = "Utilities";
    const PasswordFreeSetup unnamed = setup(R::needsApproval, false, false, std::nullopt);

    EXPECT_EQ(named.instructions(Step::install), "macOS asks for your administrator password once.");
    EXPECT_EQ(named.instructions(Step::switchOn),
              "In Login Items & Extensions, find \u201CBackground App Activity\u201D and turn on the switch next to "
              "Corvanta. The Extensions list further down is a different setting.");
    EXPECT_EQ(unnamed.instructions(Step::switchOn),
              "In Login Items & Extensions, find the list of apps allowed to run in the background and turn on the "
              "switch next to Corvanta. The Extensions list further down is a different setting.");
    EXPECT_EQ(named.instructions(Step::repair),
              "The helper is switched on but is not responding. This can happen after Corvanta is moved or "
              "replaced. Repair it, then turn its switch back on if macOS asks.");
    EXPECT_EQ(named.instructions(Step::fullDiskAccess),
              "Turn on the switch next to Corvanta. If it is not in the list, click + below the list and choose "
              "Corvanta in your Utilities folder.");
    EXPECT_EQ(unnamed.instructions(Step::fullDiskAccess),
              "Turn on the switch next to Corvanta. If it is not in the list, click + below the list and choose "
              "Corvanta in your Applications folder.");
    EXPECT_EQ(named.instructions(Step::reopen), "Full Disk Access takes effect once Corvanta opens again.");
}

// The section has a known name for version 27 but not for 26 or an unknown version, which leads to
// the descriptive wording. The folder name is that of the app's direct parent, so an app in
// /Applications/Utilities gives "Utilities".
TEST(PasswordFreeSetupTest, SystemFacts) {
    EXPECT_EQ(backgroundSectionName(26), std::nullopt);
    EXPECT_EQ(backgroundSectionName(27), "Background App Activity");
    EXPECT_EQ(backgroundSectionName(std::nullopt), std::nullopt);
    EXPECT_EQ(appFolderName("/Applications/Utilities/Corvanta.app"), "Utilities");
    EXPECT_EQ(appFolderName("/Applications/Corvanta.app"), "Applications");
}

// Not registered and not found both mean the helper still has to be installed. An unknown status
// maps to unavailable, for which the first table expects no current step and no button.
TEST(HelperReadinessTest, StatusMapping) {
    EXPECT_EQ(readiness(LoginItemStatus::notRegistered), R::notInstalled);
    EXPECT_EQ(readiness(LoginItemStatus::enabled), R::ready);
    EXPECT_EQ(readiness(LoginItemStatus::requiresApproval), R::needsApproval);
    EXPECT_EQ(readiness(LoginItemStatus::notFound), R::notInstalled);
    EXPECT_EQ(readiness(LoginItemStatus::unknown), R::unavailable);
}

}  // namespace
}  // namespace corvanta
