/*
 * Pins how a file is weighed as belonging to an app: which evidence is raised, in what order, with
 * what text and weight, and what score follows. The path is turned into candidate names, these are
 * compared with the app's bundle and signing identifiers, and name, team and location evidence is
 * added where the kind of finding allows it. The later tests take the building blocks one by one:
 * identifier comparison, name normalising, candidate extraction and two fixed sets. Most
 * identities are built so that one sort of evidence can appear at a time, which is why short or
 * empty app names recur.
 */
#include "kit/matching/MatchEngine.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using Match = MatchEngine::IdentifierMatch;

// Evidence reduced to what can be predicted; its id is left out and compared separately where it
// matters.
struct Expected {
    EvidenceKind kind;
    std::string explanation;
    std::int64_t weight;
    friend bool operator==(const Expected&, const Expected&) = default;
};

// Keeps the order of the evidence, so comparing two summaries also tests the order.
std::vector<Expected> summary(const MatchEngine::Assessment& assessment) {
    std::vector<Expected> result;
    for (const auto& evidence : assessment.evidence) result.push_back({evidence.kind, evidence.explanation, evidence.weight});
    return result;
}

// The last three members of the identity are left empty here, so no test gets evidence from them.
AppIdentity identity(std::string name, std::optional<std::string> bundle, std::optional<std::string> signing = std::nullopt,
                     std::optional<std::string> team = std::nullopt) {
    return {std::move(name), std::move(bundle), std::move(signing), std::move(team), {}, std::nullopt, std::nullopt};
}

const std::string kHome = "/Users/someone";

TEST(MatchEngineTest, PreferenceNamedForTheBundleIdentifier) {
    // ".plist" is cut and case ignored, which makes the name equal to the bundle identifier. The
    // normalised name "example" is also contained in "comexampleapp", and a preference has
    // location evidence.
    const auto assessment = MatchEngine().assess(FileURL::file(kHome + "/Library/Preferences/com.example.app.plist"),
                                                 identity("Example", "com.example.App"), FindingKind::preference);
    EXPECT_EQ(summary(assessment),
              (std::vector<Expected>{
                  {EvidenceKind::bundleIdentifier, "Named exactly for this app's bundle identifier com.example.App.", 70},
                  {EvidenceKind::appName, "The filename contains the normalized application name.", 26},
                  {EvidenceKind::location, "This is an app-scoped preference location.", 12},
              }));
    // 70 + 26 + 12 is 108, so the score is capped at 100.
    EXPECT_EQ(assessment.score, 100);
    EXPECT_TRUE(assessment.hasExactIdentitySignal);
    EXPECT_FALSE(assessment.sharedTeamOnly);
    // Each piece of evidence needs its own id, even within a single assessment.
    EXPECT_NE(assessment.evidence[0].id, assessment.evidence[1].id);
}

TEST(MatchEngineTest, IdentifierEvidence) {
    struct Case {
        const char* name;
        std::string path;
        AppIdentity identity;
        std::vector<Expected> evidence;
        bool exact;
    };
    const auto support = kHome + "/Library/Application Support/";
    // "Zed" is too short for name evidence and application support gives no location evidence, so
    // what appears comes from identifiers alone. A family needs a separator after the identifier:
    // ".helper" qualifies, the "le" of "Apple" does not. A signing identifier that equals the
    // bundle identifier but for case is the same fact and must not be counted twice. Exact matches
    // weigh 70 and 60, family matches 55 and 48, with the bundle identifier ahead of the signing
    // one in both pairs.
    const std::vector<Case> cases = {
        {"bundle family", support + "com.example.App.helper", identity("Zed", "com.example.App"),
         {{EvidenceKind::relatedComponent,
           "Part of this app's identifier family - a helper or component of com.example.App.", 55}},
         false},
        {"a letter after the prefix is no family", support + "com.example.Apple", identity("Zed", "com.example.App"), {}, false},
        {"signing identifier equal but for case adds nothing", support + "com.example.app",
         identity("Zed", "com.example.App", "COM.EXAMPLE.APP"),
         {{EvidenceKind::bundleIdentifier, "Named exactly for this app's bundle identifier com.example.App.", 70}},
         true},
        {"different signing identifier, exact", support + "ABCDE.com.example.tool",
         identity("Zed", "com.example.App", "ABCDE.com.example.tool"),
         {{EvidenceKind::signingIdentifier, "Named exactly for this app's signing identifier ABCDE.com.example.tool.", 60}},
         true},
        {"signing identifier without a bundle identifier, family", support + "com.example.tool-data",
         identity("Zed", std::nullopt, "com.example.tool"),
         {{EvidenceKind::relatedComponent, "Part of this app's signing-identifier family (com.example.tool).", 48}},
         false},
        {"an exact folder higher up the path", support + "com.example.App/Cache.db", identity("Zed", "com.example.App"),
         {{EvidenceKind::bundleIdentifier, "Named exactly for this app's bundle identifier com.example.App.", 70}},
         true},
        {"an empty bundle identifier is ignored", support + "x", identity("Zed", ""), {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto assessment = MatchEngine().assess(FileURL::file(c.path), c.identity, FindingKind::applicationSupport);
        EXPECT_EQ(summary(assessment), c.evidence);
        // A family match leaves this flag unset, however high its weight.
        EXPECT_EQ(assessment.hasExactIdentitySignal, c.exact);
        EXPECT_FALSE(assessment.sharedTeamOnly);
    }
}

TEST(MatchEngineTest, NameEvidenceNeedsFourCharacters) {
    // With no identifiers and a log as the kind, neither identifier nor location evidence can join
    // in.
    const auto nameEvidence = [](const std::string& name, const std::string& file) {
        return summary(MatchEngine().assess(FileURL::file(kHome + "/Library/Logs/" + file), identity(name, std::nullopt),
                                            FindingKind::log));
    };
    // Three characters are too few even when the names are equal; short names would turn up in too
    // many unrelated files.
    EXPECT_EQ(nameEvidence("Bob", "Bob.log"), std::vector<Expected>{});
    EXPECT_EQ(nameEvidence("Bobby", "Bobby.log"),
              (std::vector<Expected>{{EvidenceKind::appName, "The filename exactly matches the application name.", 42}}));
    // The extension goes whatever it is, then both sides are normalised.
    EXPECT_EQ(nameEvidence("Foo Helper", "foo-helper.app"),
              (std::vector<Expected>{{EvidenceKind::appName, "The filename exactly matches the application name.", 42}}));
    // "agent" is dropped as if it were an extension, leaving "combobby". That contains "bobby"
    // without equalling it, hence 26 instead of 42.
    EXPECT_EQ(nameEvidence("Bobby", "com.bobby.agent"),
              (std::vector<Expected>{{EvidenceKind::appName, "The filename contains the normalized application name.", 26}}));
    // Containment runs one way: the file name has to hold the app name, and "bob" does not hold
    // "bobby".
    EXPECT_EQ(nameEvidence("Bobby", "Bob.log"), std::vector<Expected>{});
    // Four user-perceived characters, counted after normalising.
    EXPECT_EQ(nameEvidence("Cafe\u0301!", "cafe\u0301").size(), 1u);
    // Four code points, but the accent joins the "e" before it, so this counts as three characters
    // and falls short.
    EXPECT_EQ(nameEvidence("Cae\u0301", "cae\u0301").size(), 0u);
}

TEST(MatchEngineTest, TeamEvidenceOnlyForGroupContainers) {
    const auto team = identity("Zed", "com.example.App", std::nullopt, "ABCDE12345");
    const FileURL shared = FileURL::file(kHome + "/Library/Group Containers/ABCDE12345.group.shared");
    // The text shows the team ID in lower case, although both the path and the identity have it in
    // capitals.
    const std::vector<Expected> teamOnly = {
        {EvidenceKind::teamIdentifier,
         "This group container carries developer team ID abcde12345; team IDs can be shared across a vendor's apps.", 35}};

    const auto group = MatchEngine().assess(shared, team, FindingKind::groupContainer);
    EXPECT_EQ(summary(group), teamOnly);  // once, though three candidates hold it
    // The flag marks a match that rests on the team alone, which may point to another app by the
    // same developer.
    EXPECT_TRUE(group.sharedTeamOnly);
    EXPECT_EQ(group.score, 35);

    // The same path and team with another kind yield no team evidence, so it is the kind and not
    // the folder name that decides.
    EXPECT_EQ(summary(MatchEngine().assess(shared, team, FindingKind::container)),
              (std::vector<Expected>{{EvidenceKind::location, "This is an app-scoped container location.", 12}}));

    // The name continues the bundle identifier after a dot, which adds family evidence to the team
    // evidence. With a second signal the match no longer rests on the team alone.
    const auto withIdentifier = MatchEngine().assess(
        FileURL::file(kHome + "/Library/Group Containers/com.example.App.ABCDE12345"), team, FindingKind::groupContainer);
    EXPECT_EQ(withIdentifier.evidence.size(), 2u);
    EXPECT_FALSE(withIdentifier.sharedTeamOnly);

    // An empty string is contained in every name, so an empty team ID must be passed over or it
    // would match each group container.
    const auto emptyTeam = identity("Zed", std::nullopt, std::nullopt, "");
    EXPECT_TRUE(MatchEngine().assess(shared, emptyTeam, FindingKind::groupContainer).evidence.empty());
}

TEST(MatchEngineTest, LocationEvidenceForTheSixAppScopedKinds) {
    // With an empty name and no identifiers, location is the one sort of evidence left.
    const auto nobody = identity("", std::nullopt);
    const FileURL item = FileURL::file("/x/y");
    const std::vector<std::pair<FindingKind, std::string>> located = {
        {FindingKind::cache, "cache"},          {FindingKind::preference, "preference"},
        {FindingKind::container, "container"},  {FindingKind::savedState, "saved state"},
        {FindingKind::webData, "web data"},     {FindingKind::appScript, "application script"}};
    for (const auto& [kind, text] : located) {
        EXPECT_EQ(summary(MatchEngine().assess(item, nobody, kind)),
                  (std::vector<Expected>{{EvidenceKind::location, "This is an app-scoped " + text + " location.", 12}}));
    }
    // These kinds raise nothing on their own, so an item in one of them needs a match by name,
    // identifier or team.
    for (const auto kind : {FindingKind::applicationSupport, FindingKind::groupContainer, FindingKind::log,
                            FindingKind::launchAgent, FindingKind::other}) {
        EXPECT_TRUE(MatchEngine().assess(item, nobody, kind).evidence.empty());
    }
}

TEST(MatchEngineTest, OwnershipLevel) {
    const MatchEngine engine;
    const FileURL backup = FileURL::file(kHome + "/Library/Application Support/com.example.app_backup");
    // The set adds identifiers for the item, to be compared with those of the app. This app has
    // none, and its name is not considered, so there is nothing to match.
    EXPECT_EQ(engine.ownershipLevel(backup, identity("Example", std::nullopt), {"com.example.app"}), Match::none);
    // The underscore after the full bundle identifier makes the folder a family member.
    EXPECT_EQ(engine.ownershipLevel(backup, identity("Example", "com.example.app"), {}), Match::family);
    // The bundle identifier does not fit at all, but the signing identifier fits exactly, and the
    // stronger result is returned.
    EXPECT_EQ(engine.ownershipLevel(backup, identity("Example", "com.other", "com.example.app_backup"), {}), Match::exact);
    // Nothing in the path fits; the match comes from the set alone and ignores case. The empty
    // entry beside it has no effect.
    EXPECT_EQ(engine.ownershipLevel(FileURL::file("/x/y"), identity("Example", "com.example.app"), {"", "COM.EXAMPLE.APP"}),
              Match::exact);
    // Empty strings on both sides must not count as equal, or two unknowns would become an exact
    // owner.
    EXPECT_EQ(engine.ownershipLevel(FileURL::file("/x/y"), identity("Example", "", ""), {""}), Match::none);
}

TEST(MatchEngineTest, IdentifierMatch) {
    struct Case {
        std::string candidate, target;
        Match expected;
    };
    // The order of the arguments matters: a longer candidate can belong to a shorter target's
    // family, but not the reverse. Nothing is trimmed, so a trailing space spoils the match.
    // Composed and decomposed accents are treated as equal, both for whole names and for the
    // prefix of a family.
    const std::vector<Case> cases = {
        {"", "", Match::none},
        {"", "com.example", Match::none},
        {"com.example", "", Match::none},
        {"com.Example.App", "COM.EXAMPLE.APP", Match::exact},
        {"com.example.app.helper", "com.example.app", Match::family},
        {"com.example.app-data", "com.example.app", Match::family},
        {"com.example.app_backup", "com.example.app", Match::family},
        {"com.example.apple", "com.example.app", Match::none},
        {"com.example.app", "com.example.app.helper", Match::none},
        {"com.example.app ", "com.example.app", Match::none},
        {"\u00c4rger.app", "\u00e4rger.app", Match::exact},
        {"cafe\u0301", "caf\u00e9", Match::exact},
        {"caf\u00e9.helper", "cafe\u0301", Match::family},
        {"stra\u00dfe", "STRASSE", Match::none},  // lower-casing, not case folding
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.candidate + " / " + c.target);
        EXPECT_EQ(MatchEngine::identifierMatch(c.candidate, c.target), c.expected);
    }
}

TEST(MatchEngineTest, Normalized) {
    // Letters and digits of any script are kept, lower-cased and composed; spaces, including the
    // no-break space, and punctuation are dropped. Text made of punctuation alone becomes empty,
    // so callers have to expect an empty result.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Foo Bar 2!", "foobar2"},
        {"!!! ---", ""},
        {"", ""},
        {"Caf\u00e9 Cr\u00e8me", "caf\u00e9cr\u00e8me"},
        {"cafe\u0301", "caf\u00e9"},        // marks stay, composed
        {"\u00c5SA_2\u0663", "\u00e5sa2\u0663"},  // digits of any script
        {"\u65e5\u672c\u8a9e App", "\u65e5\u672c\u8a9eapp"},
        {"Tab\tand\u00a0space", "tabandspace"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(MatchEngine::normalized(text), expected);
    }
}

TEST(MatchEngineTest, IdentifierCandidates) {
    // The name without its extension comes first, then the full name, then each path component
    // from the root down. Repeats are kept: the full name appears again at the end.
    EXPECT_EQ(MatchEngine::identifierCandidates(FileURL::file("/Users/u/Library/Preferences/com.example.App.plist")),
              (std::vector<std::string>{"com.example.App", "com.example.App.plist", "/", "Users", "u", "Library",
                                        "Preferences", "com.example.App.plist"}));
    // ".App" is not an extension to strip, so the first two candidates are the same.
    EXPECT_EQ(MatchEngine::identifierCandidates(FileURL::directory("/Users/u/Library/Caches/com.example.App")),
              (std::vector<std::string>{"com.example.App", "com.example.App", "/", "Users", "u", "Library", "Caches",
                                        "com.example.App"}));
    // The extension is compared without regard to case: the set below holds "savedstate".
    EXPECT_EQ(MatchEngine::identifierCandidates(FileURL::file("/L/com.example.App.SavedState")).front(), "com.example.App");
    EXPECT_EQ(MatchEngine::identifierCandidates(FileURL::file("/L/com.example.sfl3")).front(), "com.example");
    // "db" is not in the set, so it stays part of the name.
    EXPECT_EQ(MatchEngine::identifierCandidates(FileURL::file("/L/com.example.db")).front(), "com.example.db");
}

TEST(MatchEngineTest, FixedSets) {
    // An entry here is cut from the end of a name before it is compared, so adding one changes
    // which files match an identifier exactly.
    EXPECT_EQ(MatchEngine::strippableExtensions(),
              (std::set<std::string>{"plist", "savedstate", "binarycookies", "lockfile", "cache", "log", "sfl", "sfl2",
                                     "sfl3", "sfl4"}));
    // Application support, group containers and logs are not in this set, so admitting one of them
    // has to be a deliberate change here as well.
    EXPECT_EQ(EvidenceClassifier::safeEligibleKinds(),
              (std::set<FindingKind>{FindingKind::application, FindingKind::cache, FindingKind::preference,
                                     FindingKind::container, FindingKind::appScript, FindingKind::plugin,
                                     FindingKind::framework}));
}

}  // namespace
}  // namespace corvanta
