/*
 * Pins how an app that appears in the Trash is either ignored for a stated reason or offered for
 * review. Names are first reduced to a stem, which lets "Foo 3.app" be recognised as a renamed
 * "Foo.app". The evaluation then combines the item with a context of recent self-made moves,
 * identifiers already offered and the program's own bundle path; the first rule that fires
 * decides, and an offer is what remains when none does. All times derive from one fixed moment, so
 * the results don't depend on the clock.
 */
#include "shared/SentinelDecision.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using Reason = SentinelIgnoreReason;

TEST(AppStem, FoldsExtensionCaseAndTheTrashsNumbering) {
    const std::pair<const char*, const char*> cases[] = {
        {"Foo.app", "foo"},
        {"Foo 2.app", "foo"},
        {"foo 13", "foo"},
        {"FOO.APP", "foo"},
        {"Foo2.app", "foo2"},
        {"Foo 2 3.app", "foo 2"},
        {"Foo  2.app", "foo "},
        {"Foo 2.app.app", "foo 2.app"},
        {"Foo 2 .app", "foo 2 "},
        {" 7", ""},
        {"7", "7"},
        {".app", ""},
        {"app", "app"},
        {"Foo 2\n", "foo 2\n"},
        {"Éclair 12.App", "éclair"},
        {"Ünïcode \u0663\u0664.app", "ünïcode"},        // Arabic-Indic digits are decimal digits
        {"Roman \u2166.app", "roman \u2176"},             // a Roman numeral is not a decimal digit
        {"Foo\u00A02.app", "foo\u00A02"},                 // only a plain blank separates the number
        {"Superscript \u00B2.app", "superscript \u00B2"}, // not a decimal digit either
        {"İstanbul 2.app", "i\u0307stanbul"},
    };
    for (const auto& [name, stem] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SentinelDecision::appStem(name), stem);
    }
}

TEST(AppStem, ToleratesMalformedUtf8) {
    // A malformed byte becomes U+FFFD, which is EF BF BD in UTF-8, and the ending and number after
    // it are still removed.
    EXPECT_EQ(SentinelDecision::appStem("\xFF 2.app"), "\xEF\xBF\xBD");
    EXPECT_EQ(SentinelDecision::appStem("Foo \x80"), "foo \xEF\xBF\xBD");
}

const Date now = dateFromReferenceSeconds(800'000'000);

// Describes a folder in the Trash; the original path is absent by default, which makes the
// evaluation rely on the name.
TrashedItem trashedApp(std::string name, std::optional<std::string> originalPath = std::nullopt,
                       std::optional<std::string> bundleIdentifier = std::nullopt) {
    return {std::move(originalPath), FileURL::directory("/Users/me/.Trash/" + name), std::move(bundleIdentifier),
            true, now};
}

// A negative age puts the move in the future: -1 gives one second after now. The path is copied
// into the first member, not moved, because the second is still computed from it.
SelfMovedApp selfMove(std::string path, double secondsAgo) {
    return {path, paths::lastPathComponent(path), addingSeconds(now, -secondsAgo)};
}

// The closing 600 is the greatest age in seconds at which a self-made move still counts.
SentinelContext contextWith(std::vector<SelfMovedApp> moves = {}, std::set<std::string> offered = {},
                            std::optional<std::string> ownBundlePath = "/Applications/Corvanta.app") {
    return {std::move(moves), std::move(offered), std::move(ownBundlePath), now, 600};
}

struct DecisionCase {
    const char* description;
    TrashedItem item;
    SentinelContext context;
    SentinelOutcome expected;
};

TEST(SentinelDecisionEvaluate, FirstFiringRuleDecides) {
    auto ignore = SentinelOutcome::ignore;
    // Its origin lies under /System, so the system rule would fire too; the expected reason shows
    // that the app check comes first.
    auto file = trashedApp("Foo.app", "/System/Foo.app", "com.example.foo");
    file.isDirectory = false;
    auto notApp = trashedApp("Folder", "/System/Folder");
    auto upperCase = trashedApp("Foo.APP");
    // A move aged 600 seconds still counts, while 601 and -1 do not. Without an original path a
    // move matches by stem; with one, the paths must be equal, so a "Foo.app" from another folder
    // is offered despite a fresh move of the same name. The program's own stem is ignored whatever
    // the origin, but only when its own bundle path is known. Offered identifiers are compared
    // with case, and a self-made move is reported ahead of an earlier offer.
    const DecisionCase cases[] = {
        {"a regular file named .app", file, contextWith(), ignore(Reason::notAnApp)},
        {"a folder without the extension", notApp, contextWith(), ignore(Reason::notAnApp)},
        {"upper-case extension passes", upperCase, contextWith(),
         SentinelOutcome::offerReview(upperCase.currentTrashURL, std::nullopt)},
        {"system app never offered", trashedApp("Foo.app", "/System/Applications/Foo.app", "com.example.foo"),
         contextWith(), ignore(Reason::systemOrSelf)},
        {"prefix includes the slash", trashedApp("X.app", "/SystemTools/X.app"), contextWith(),
         SentinelOutcome::offerReview(FileURL::directory("/Users/me/.Trash/X.app"), std::nullopt)},
        {"own bundle by path", trashedApp("Renamed.app", "/Applications/Corvanta.app"), contextWith(),
         ignore(Reason::systemOrSelf)},
        {"own bundle by stem", trashedApp("Corvanta 2.app"), contextWith(), ignore(Reason::systemOrSelf)},
        {"own bundle by stem even with another origin", trashedApp("corvanta.app", "/Users/me/Corvanta.app"),
         contextWith(), ignore(Reason::systemOrSelf)},
        {"own bundle unknown", trashedApp("Corvanta 2.app"), contextWith({}, {}, std::nullopt),
         SentinelOutcome::offerReview(FileURL::directory("/Users/me/.Trash/Corvanta 2.app"), std::nullopt)},
        {"fresh self move by name", trashedApp("Foo 3.app", std::nullopt, "com.example.foo"),
         contextWith({selfMove("/Applications/Foo.app", 10)}, {"com.example.foo"}), ignore(Reason::selfAuthored)},
        {"self move exactly at the limit", trashedApp("Foo 3.app"), contextWith({selfMove("/Applications/Foo.app", 600)}),
         ignore(Reason::selfAuthored)},
        {"self move too old", trashedApp("Foo 3.app"), contextWith({selfMove("/Applications/Foo.app", 601)}),
         SentinelOutcome::offerReview(FileURL::directory("/Users/me/.Trash/Foo 3.app"), std::nullopt)},
        {"self move in the future", trashedApp("Foo 3.app"), contextWith({selfMove("/Applications/Foo.app", -1)}),
         SentinelOutcome::offerReview(FileURL::directory("/Users/me/.Trash/Foo 3.app"), std::nullopt)},
        {"fresh self move by path", trashedApp("Bar.app", "/Applications/Foo.app"),
         contextWith({selfMove("/Applications/Old.app", 5), selfMove("/Applications/Foo.app", 5)}),
         ignore(Reason::selfAuthored)},
        {"same name, other path", trashedApp("Foo.app", "/Users/me/Applications/Foo.app"),
         contextWith({selfMove("/Applications/Foo.app", 5)}),
         SentinelOutcome::offerReview(FileURL::directory("/Users/me/.Trash/Foo.app"), std::nullopt)},
        {"already offered", trashedApp("Foo.app", std::nullopt, "com.example.foo"),
         contextWith({}, {"com.example.foo"}), ignore(Reason::alreadyOffered)},
        {"offered identifiers are exact", trashedApp("Foo.app", std::nullopt, "COM.example.foo"),
         contextWith({}, {"com.example.foo"}),
         SentinelOutcome::offerReview(FileURL::directory("/Users/me/.Trash/Foo.app"), "COM.example.foo")},
        {"no identifier is never already offered", trashedApp("Foo.app"), contextWith({}, {""}),
         SentinelOutcome::offerReview(FileURL::directory("/Users/me/.Trash/Foo.app"), std::nullopt)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(SentinelDecision::evaluate(c.item, c.context), c.expected);
    }
}

TEST(SentinelDecisionEvaluate, OfferCarriesTheTrashURLAndIdentifier) {
    const auto item = trashedApp("Foo 2.app", "/Applications/Foo.app", "com.example.foo");
    const auto outcome = SentinelDecision::evaluate(item, contextWith());
    const auto* offer = std::get_if<SentinelOutcome::OfferReview>(&outcome.value);
    // get_if gives null when the outcome is an ignore, so the test must stop before reading the
    // offer.
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->appURL.path, "/Users/me/.Trash/Foo 2.app");
    EXPECT_EQ(offer->bundleIdentifier, "com.example.foo");
}

TEST(SentinelIgnoreReasonText, IsTheCaseNameAndUnknownTextGivesNone) {
    // The list is written out by hand, so a new reason has to be added here to have its text
    // checked in both directions.
    for (const auto reason : {Reason::notAnApp, Reason::systemOrSelf, Reason::selfAuthored, Reason::alreadyOffered})
        EXPECT_EQ(sentinelIgnoreReasonFromString(toString(reason)), reason);
    EXPECT_EQ(toString(Reason::selfAuthored), "selfAuthored");
    EXPECT_EQ(sentinelIgnoreReasonFromString("SelfAuthored"), std::nullopt);
    EXPECT_EQ(sentinelIgnoreReasonFromString(""), std::nullopt);
}

TEST(SelfMovedAppForm, StoresReferenceDateSeconds) {
    const SelfMovedApp move{"/Applications/Foo.app", "Foo.app", dateFromReferenceSeconds(1.5)};
    // The date must become a plain number that keeps its fraction, 1.5 here, rather than a date
    // text; comparing the whole object also rules out additional members.
    const Json json = move;
    EXPECT_EQ(json, Json::parse(R"({"bundlePath": "/Applications/Foo.app", "basename": "Foo.app", "movedAt": 1.5})"));
}

}  // namespace
}  // namespace corvanta
