/*
 * Pins the rules of a periodic check for leftovers: when it is due, which findings are news, what
 * the notification says, where the switch is kept and how a scheduled launch is told from an
 * ordinary one. The helpers make a finding from a bare path, so the evaluation tests turn on keys
 * rather than on disk contents. An outcome lists, in order, new findings, groups holding them,
 * whether this is the first report, and the keys to store. Those stored keys are the second
 * argument of the next evaluation, and the outcome also feeds the notification text.
 */
#include "kit/leftover-check/LeftoverCheckPolicy.h"

#include <gtest/gtest.h>

#include <map>

#include "kit/leftover-check/LeftoverCheckPreference.h"
#include "shared/Identifiers.h"

namespace corvanta {
namespace {

Date at(double referenceSeconds) { return dateFromReferenceSeconds(referenceSeconds); }

FileFinding findingAt(const std::string& path) {
    FileFinding finding;
    finding.url = FileURL::file(path);
    return finding;
}

OrphanGroup group(const std::string& key, const std::vector<std::string>& paths) {
    OrphanGroup result{key, {}};
    for (const auto& path : paths) result.findings.push_back(findingAt(path));
    return result;
}

TEST(LeftoverCheckPolicyTest, IsDueAfterAWeekOrWhenTheLastCheckIsUnknownOrInTheFuture) {
    const Date now = at(800'000'000);
    struct Case {
        std::optional<Date> lastCheckedAt;
        bool due;
    };
    // The limit is inclusive: 604,800 seconds ago is due, 604,799 is not. A date even one second
    // ahead counts as due, since waiting for it would let a clock that once ran fast hold the
    // check off.
    const std::vector<Case> cases = {
        {std::nullopt, true},
        {at(800'000'001), true},
        {at(800'000'000 - 604'800), true},
        {at(800'000'000 - 604'799), false},
        {now, false},
        {at(800'000'000 - 1'000'000), true},
    };
    for (const auto& c : cases) {
        // -1 marks the case without a date in the trace.
        SCOPED_TRACE(c.lastCheckedAt ? secondsSinceReferenceDate(*c.lastCheckedAt) : -1);
        EXPECT_EQ(LeftoverCheckPolicy::isDue(c.lastCheckedAt, now), c.due);
    }
    EXPECT_EQ(LeftoverCheckPolicy::interval, 604800);
}

TEST(LeftoverCheckPolicyTest, KeyIsTheStandardizedPathWithCaseAndLinksKept) {
    EXPECT_EQ(LeftoverCheckPolicy::key(findingAt("/Users/u/Library/./Caches/../Caches/Com.Maker/")),
              "/Users/u/Library/Caches/Com.Maker");
}

TEST(LeftoverCheckPolicyTest, EvaluateCountsNewFindingsAndTheirGroups) {
    // "/b" sits in both groups but is already stored, so "/c" is the one new finding and "y" the
    // one group with news. The returned keys merge old and new, sorted and without repeats.
    const auto outcome = LeftoverCheckPolicy::evaluate(
        {group("x", {"/a", "/b"}), group("y", {"/b", "/c"})}, std::vector<std::string>{"/a", "/b"});
    EXPECT_EQ(outcome, (LeftoverCheckOutcome{1, 1, false, {"/a", "/b", "/c"}}));

    // "/z" is no longer found yet stays among the keys, so it would not be news again if it came
    // back.
    const auto withGoneKey =
        LeftoverCheckPolicy::evaluate({group("y", {"/c", "/c"})}, std::vector<std::string>{"/z"});
    EXPECT_EQ(withGoneKey, (LeftoverCheckOutcome{2, 1, false, {"/c", "/z"}}));  // a repeated key counts twice
}

TEST(LeftoverCheckPolicyTest, FirstReportOnlyWhenNoKeysWereEverStored) {
    // A missing list means no report was ever stored; an empty list means one was, with nothing in
    // it.
    EXPECT_EQ(LeftoverCheckPolicy::evaluate({}, std::nullopt), (LeftoverCheckOutcome{0, 0, true, {}}));
    EXPECT_EQ(LeftoverCheckPolicy::evaluate({}, std::vector<std::string>{}), (LeftoverCheckOutcome{0, 0, false, {}}));
    EXPECT_EQ(LeftoverCheckPolicy::evaluate({group("x", {"/b"}), group("y", {"/a"})}, std::nullopt),
              (LeftoverCheckOutcome{2, 2, true, {"/a", "/b"}}));
}

TEST(LeftoverCheckPolicyTest, NotificationTexts) {
    struct Case {
        LeftoverCheckOutcome outcome;
        std::optional<std::string> body;
    };
    // Each word form follows its own count, as in 2 orphans from 1 app, and a first report leaves
    // out "new". No new findings means no text at all.
    const std::vector<Case> cases = {
        {{0, 0, true, {}}, std::nullopt},
        {{1, 1, true, {}},
         "Found 1 possible orphan from 1 app that isn't installed.  Click to review it.  Nothing has been removed."},
        {{3, 2, false, {}},
         "Found 3 new possible orphans from 2 apps that aren't installed.  Click to review them.  Nothing has been "
         "removed."},
        {{2, 1, false, {}},
         "Found 2 new possible orphans from 1 app that isn't installed.  Click to review them.  Nothing has been "
         "removed."},
        {{1, 1, false, {}},
         "Found 1 new possible orphan from 1 app that isn't installed.  Click to review it.  Nothing has been "
         "removed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome.newFindingCount);
        const auto text = LeftoverCheckPolicy::notificationText(c.outcome);
        ASSERT_EQ(text.has_value(), c.body.has_value());
        if (!text) continue;
        EXPECT_EQ(text->title, "Leftovers from removed apps");
        EXPECT_EQ(text->body, *c.body);
    }
}

TEST(LeftoverCheckPreferenceTest, SwitchDefaultsToOffAndIsStored) {
    InMemoryUserDefaults defaults;
    EXPECT_FALSE(LeftoverCheckPreference::isEnabled(defaults));
    EXPECT_TRUE(LeftoverCheckPreference::setEnabled(true, defaults));
    EXPECT_TRUE(LeftoverCheckPreference::isEnabled(defaults));
    // The literal key pins the stored name; changing it would drop a choice already saved.
    EXPECT_TRUE(defaults.boolForKey("CorvantaWeeklyLeftoverCheckEnabled"));
}

TEST(LeftoverCheckLaunchTest, RecognisesTheArgumentOrTheJobLabel) {
    const std::string label(cvLeftoverCheckIdentifier);
    using Environment = std::map<std::string, std::string>;
    // The argument may stand anywhere, even first, but has to match whole, so a "=1" suffix fails.
    // Otherwise the job name that launchd puts in the environment must equal the label.
    EXPECT_TRUE(LeftoverCheckLaunch::isRequested({"/x/Corvanta", "-a", "--scheduled-leftover-check"}, {}, label));
    EXPECT_TRUE(LeftoverCheckLaunch::isRequested({"--scheduled-leftover-check"}, {}, label));
    EXPECT_TRUE(LeftoverCheckLaunch::isRequested({"/x/Corvanta"}, Environment{{"XPC_SERVICE_NAME", label}}, label));
    EXPECT_FALSE(LeftoverCheckLaunch::isRequested({"/x/Corvanta"}, Environment{{"XPC_SERVICE_NAME", "other"}}, label));
    EXPECT_FALSE(LeftoverCheckLaunch::isRequested({"/x/Corvanta", "--scheduled-leftover-check=1"}, {}, label));
    EXPECT_FALSE(LeftoverCheckLaunch::isRequested({}, {}, label));
}

}  // namespace
}  // namespace corvanta
