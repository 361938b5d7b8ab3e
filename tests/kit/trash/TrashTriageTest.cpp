/*
 * Checks three parts of trash triage with tables of cases: sorting an item's name into a category,
 * naming a folder the user is likely to care about, and scoring an item into a lane with its
 * reasons. Categories are handed straight to the scorer, so a change in name sorting doesn't
 * disturb the scoring cases. The current time, the home folder and the calendar are arguments too,
 * which lets the tables use fixed dates. The expected strings are compared exactly, so rewording a
 * reason or label means changing the tables as well.
 */
#include <gtest/gtest.h>

#include "kit/trash/ConfidenceScorer.h"
#include "kit/trash/TrashCategorizer.h"
#include "kit/trash/TriageLane.h"

namespace corvanta {
namespace {

using namespace std::chrono_literals;

// The timestamps passed here must be valid ISO 8601, because value() is taken without looking at
// whether parsing succeeded.
Date at(std::string_view iso) { return parseISO8601(iso).value(); }

// The rows come in contrasting pairs that fix which rule wins. A symlink is a symlink even when it
// is a folder called x.app, and Node_Modules counts as developer output as a folder but not as a
// file. Case is ignored in extensions and in folder names.
TEST(Categorizer, SortsNamesIntoKinds) {
    struct Case {
        std::string name;
        bool isDirectory;
        bool isSymlink;
        TrashCategory expected;
    };
    // A screenshot needs both a known start and an image extension: "screenshot.pdf" falls to
    // document and "my screenshot.png" to image. The last extension decides, so "archive.tar.gz"
    // is judged by "gz". A leading dot starts no extension and a trailing dot leaves an empty one,
    // so ".hidden" and "name." are both other. "Budget.numbers" is a document although it is a
    // folder.
    const std::vector<Case> cases = {
        {"Photo.APP", true, false, TrashCategory::application},
        {"Photo.APP", false, false, TrashCategory::application},
        {"x.app", true, true, TrashCategory::symlink},
        {"Node_Modules", true, false, TrashCategory::developer},
        {"Node_Modules", false, false, TrashCategory::other},
        {".build", true, false, TrashCategory::developer},
        {"main.o", false, false, TrashCategory::developer},
        {"App.dSYM", true, false, TrashCategory::developer},
        {"Screen Shot 2024-01-02 at 10.00.png", false, false, TrashCategory::screenshot},
        {"CleanShot 1.jpg", false, false, TrashCategory::screenshot},
        {"screenshot.pdf", false, false, TrashCategory::document},
        {"my screenshot.png", false, false, TrashCategory::image},
        {"Setup.DMG", false, false, TrashCategory::installer},
        {"archive.tar.gz", false, false, TrashCategory::archive},
        {"clip.MOV", false, false, TrashCategory::video},
        {"song.flac", false, false, TrashCategory::audio},
        {"Budget.numbers", true, false, TrashCategory::document},
        {"README", false, false, TrashCategory::other},
        {"Build", true, false, TrashCategory::folder},
        {".hidden", false, false, TrashCategory::other},
        {"name.", false, false, TrashCategory::other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Categorizer::categorize(c.name, c.isDirectory, c.isSymlink), c.expected) << c.name;
}

TEST(TriageLaneTest, RawValuesAndLabels) {
    std::vector<std::string> raws, labels;
    // Going through allCases also pins the order of the lanes, since both lists are compared in
    // sequence below.
    for (const auto lane : triage_lane::allCases) {
        raws.push_back(triage_lane::rawValue(lane));
        labels.push_back(triage_lane::label(lane));
        EXPECT_EQ(triage_lane::fromRawValue(raws.back()), lane);
    }
    EXPECT_EQ(raws, (std::vector<std::string>{"safeToPurge", "review", "likelyWanted"}));
    EXPECT_EQ(labels, (std::vector<std::string>{"Safe to purge", "Review", "Keep?"}));
    // Raw values are matched with case: "Review" is the label, while the raw value is "review".
    EXPECT_EQ(triage_lane::fromRawValue("Review"), std::nullopt);
}

// A path matches on whole components, with or without a trailing slash. Documents covers
// everything beneath it, but Documents2 merely shares its first letters and gets no label. Home
// matches just as itself; otherwise Downloads and Library would be labelled as Home too.
TEST(ConfidenceScorerPreciousLabel, MatchesWholeFolders) {
    const std::string home = "/Users/u/";
    EXPECT_EQ(ConfidenceScorer::preciousLabel("/Users/u", home), "your Home folder");
    EXPECT_EQ(ConfidenceScorer::preciousLabel("/Users/u/Documents/", home), "Documents");
    EXPECT_EQ(ConfidenceScorer::preciousLabel("/Users/u/Documents/old", home), "Documents");
    EXPECT_EQ(ConfidenceScorer::preciousLabel("/Users/u/Documents2", home), std::nullopt);
    EXPECT_EQ(ConfidenceScorer::preciousLabel("/Users/u/Music/A/B", home), "Music");
    EXPECT_EQ(ConfidenceScorer::preciousLabel("/Users/u/Downloads", home), std::nullopt);
    EXPECT_EQ(ConfidenceScorer::preciousLabel("/Users/u/Library", home), std::nullopt);
}

TEST(ConfidenceScorerTriage, ScoresLanesAndReasons) {
    const std::string home = "/Users/u";
    const Date now = at("2026-12-16T15:00:00Z");
    const Calendar utc = Calendar::fixedOffset(0s);
    // An empty parent or trashed date means unknown, and then adds no reason to the result.
    struct Case {
        std::string label;
        TrashCategory category;
        std::optional<std::string> parent;
        std::optional<Date> trashed;
        int score;
        TriageLane lane;
        TriageReasons reasons;
    };
    // A case without reasons scores 50, and an installer of unknown date scores 80, so its kind
    // alone is worth 30. The lanes change somewhere between 40 and 50 and again between 60 and 80.
    // Reasons come in a fixed order: kind, origin, age. At the edges of age, 29 days gives no
    // reason and 30 days gives "Trashed over a month ago"; a date three days ahead counts as
    // today.
    const std::vector<Case> cases = {
        {"document from Documents trashed today", TrashCategory::document, "/Users/u/Documents",
         at("2026-12-16T09:00:00Z"), 0, TriageLane::likelyWanted,
         {"Personal document", "From Documents", "Trashed today"}},
        {"screenshot trashed 40 days ago", TrashCategory::screenshot, "/Users/u/Downloads", now - 40 * 24h, 95,
         TriageLane::safeToPurge, {"Screenshot", "Trashed over a month ago"}},
        {"application from the home folder trashed today", TrashCategory::application, "/Users/u",
         at("2026-12-16T00:00:00Z"), 5, TriageLane::likelyWanted,
         {"Application", "From your Home folder", "Trashed today"}},
        {"a.zip from Desktop trashed yesterday", TrashCategory::archive, "/Users/u/Desktop",
         at("2026-12-15T23:59:59Z"), 40, TriageLane::likelyWanted,
         {"Regenerable archive", "From Desktop", "Trashed yesterday"}},
        {"folder trashed a week ago", TrashCategory::folder, std::nullopt, now - 7 * 24h, 50, TriageLane::review, {}},
        {"application trashed yesterday", TrashCategory::application, std::nullopt, now - 24h, 25,
         TriageLane::likelyWanted, {"Application", "Trashed yesterday"}},
        {"installer of unknown date", TrashCategory::installer, std::nullopt, std::nullopt, 80,
         TriageLane::safeToPurge, {"Regenerable installer"}},
        {"trashed 29 days ago", TrashCategory::symlink, std::nullopt, now - 29 * 24h, 50, TriageLane::review, {}},
        {"trashed 30 days ago from Pictures", TrashCategory::image, "/Users/u/Pictures/Trip", now - 30 * 24h, 30,
         TriageLane::likelyWanted, {"Personal image", "From Pictures", "Trashed over a month ago"}},
        {"dated in the future", TrashCategory::developer, std::nullopt, now + 72h, 60, TriageLane::review,
         {"Developer build output", "Trashed today"}},
    };
    for (const auto& c : cases) {
        const TriageResult result = ConfidenceScorer::triage(c.category, c.parent, c.trashed, now, home, utc);
        EXPECT_EQ(result.score, c.score) << c.label;
        EXPECT_EQ(result.lane, c.lane) << c.label;
        EXPECT_EQ(result.reasons, c.reasons) << c.label;
    }
}

// Days are counted by calendar date and not by elapsed hours. Only nine and a half hours separate
// the two moments, yet in UTC midnight falls between them and the answer is yesterday.
TEST(ConfidenceScorerTriage, CountsDaysInTheCalendarsZone) {
    // 00:30 and 10:00 on the same day two hours east of UTC, on two days in UTC.
    const Date trashed = at("2026-12-15T22:30:00Z");
    const Date now = at("2026-12-16T08:00:00Z");
    const auto reasonsIn = [&](const Calendar& calendar) {
        return ConfidenceScorer::triage(TrashCategory::other, std::nullopt, trashed, now, "/h", calendar).reasons;
    };
    EXPECT_EQ(reasonsIn(Calendar::fixedOffset(2h)), TriageReasons{"Trashed today"});
    EXPECT_EQ(reasonsIn(Calendar::fixedOffset(0s)), TriageReasons{"Trashed yesterday"});
    EXPECT_EQ(reasonsIn(Calendar::current()), TriageReasons{"Trashed yesterday"});  // tests run in UTC
}

TEST(ConfidenceScorerTriage, CarriesTheKindsLabelAndSymbol) {
    // With no trashed date there are no days to count, so the default Date passed as the current
    // time has no bearing on the label and symbol.
    const auto result = ConfidenceScorer::triage(TrashCategory::developer, std::nullopt, std::nullopt,
                                                 Date{}, "/h", Calendar::current());
    EXPECT_EQ(result.kindLabel, "Developer");
    EXPECT_EQ(result.kindSymbol, "chevron.left.forwardslash.chevron.right");
}

}  // namespace
}  // namespace corvanta
