/*
 * Checks that the prefilter drops only items which the analyzer's full evaluation would also turn
 * down. Each test sets the identity and the other installed applications, lays out folders and
 * property lists in the temporary home, and hands a table of expected verdicts to one shared
 * helper. The helper builds the prefilter from that state when it is called, so changes made
 * afterwards would go unseen. For a dropped item it also runs the full evaluation, against the
 * same list of other applications.
 */
#include "kit/analysis/AnalysisPrefilter.h"

#include <gtest/gtest.h>

#include "tests/kit/analysis/AnalyzerFixture.h"

namespace corvanta {
namespace {

using Dictionary = PlistValue::Dictionary;

class AnalysisPrefilterTest : public test::AnalyzerFixture {
protected:
    struct Case {
        std::string folder;  // below the home Library
        // May reach down more than one level, as in com.example.App/inner, while the search
        // location stays the folder above.
        std::string name;
        bool excluded;
    };

    // Builds one prefilter for the whole table, then judges the rows one by one. A folder that is
    // not among the analyzer's search locations fails the test in homeLocation.
    void expectCases(const std::vector<Case>& cases) {
        const std::vector<MatchEngine::PreparedIdentity> prepared(coInstalled.begin(), coInstalled.end());
        const AnalysisPrefilter prefilter(identity, appURL, prepared);
        for (const auto& test : cases) {
            SCOPED_TRACE(test.folder + "/" + test.name);
            const FileURL item = FileURL::fromPath(home.path("Library/" + test.folder + "/" + test.name));
            const auto where = homeLocation(test.folder);
            EXPECT_EQ(prefilter.excludes(item, where), test.excluded);
            // The filter never spares an item that would have been a finding.
            if (prefilter.excludes(item, where)) {
                // The check runs one way only: a kept item may still be turned down by the full
                // rules, so nothing is asserted about it here.
                EXPECT_FALSE(evaluate(item.path, where, false, coInstalled));
            }
        }
    }

    std::vector<AppIdentity> coInstalled;
};

TEST_F(AnalysisPrefilterTest, SparesOnlyItemsThatCannotBeFindings) {
    // With a second identifier set, com.example.signer-cache must be kept too, although its case
    // differs and it does not begin with com.example.App.
    identity.signingIdentifier = "com.example.Signer";
    home.folder("Library/Caches/com.example.App");
    home.folder("Library/Caches/COM.EXAMPLE.APP.helper");
    home.folder("Library/Caches/com.example.Apple");
    home.folder("Library/Caches/com.example.signer-cache");
    home.folder("Library/Caches/org.other.Thing");
    // Carries neither identifier; the application's name inside a longer name is enough to keep
    // it.
    home.folder("Library/Caches/My Sample Data.db");
    home.folder("Library/Caches/\xE2\x84\xAA.other");  // Kelvin sign: lower-cases to an ASCII "k"
    home.file("Library/Application Support/com.example.App/inner");
    home.file("Library/Application Support/Other/inner");
    home.folder("Library/Containers/6B29FC40");
    // The folder name says nothing about its owner, so only the identifier recorded here can keep
    // this container.
    home.plist("Library/Containers/6B29FC40/Container.plist", Dictionary{{"Identifier", "com.example.App.Widget"}});
    home.folder("Library/Containers/7C30AD51");
    home.plist("Library/Containers/7C30AD51/Container.plist", Dictionary{{"Identifier", "org.other"}});
    // File name and label both point elsewhere; the program inside the application's bundle is the
    // one tie.
    home.plist("Library/LaunchAgents/org.other.agent.plist",
               Dictionary{{"Label", "org.other.agent"}, {"Program", appURL.path + "/Contents/MacOS/Sample"}});
    home.plist("Library/LaunchAgents/org.unrelated.plist", Dictionary{{"Label", "org.unrelated"}});
    home.folder("Library/Group Containers/TEAM.org.other");

    expectCases({
        {"Caches", "com.example.App", false},
        {"Caches", "COM.EXAMPLE.APP.helper", false},
        {"Caches", "com.example.Apple", false},  // begins like the identifier: left to the full rules
        {"Caches", "com.example.signer-cache", false},
        {"Caches", "org.other.Thing", true},
        {"Caches", "My Sample Data.db", false},
        {"Caches", "\xE2\x84\xAA.other", false},
        {"Application Support", "com.example.App/inner", false},
        {"Application Support", "Other/inner", true},
        {"Containers", "6B29FC40", false},
        {"Containers", "7C30AD51", true},
        {"LaunchAgents", "org.other.agent.plist", false},
        {"LaunchAgents", "org.unrelated.plist", true},
        {"Group Containers", "TEAM.org.other", false},  // group containers always get the full rules
    });
}

// A container or launch job named exactly for another installed application is that one's, whatever
// its records say; one named only within its family is left to the full rules.
TEST_F(AnalysisPrefilterTest, RecordsAreReadOnlyWhereAnotherApplicationDoesNotOwnTheName) {
    coInstalled = {{"Peer", "org.peer.App", "org.peer.Signed", std::nullopt, {}, std::nullopt, std::nullopt}};
    // The exact bundle identifier, the exact signing identifier in other case, and a name that
    // only extends the bundle identifier. Their records all claim com.example.App, so only the
    // name can separate the verdicts.
    for (const char* name : {"org.peer.App", "ORG.PEER.SIGNED", "org.peer.App.helper"}) {
        home.folder(std::string("Library/Containers/") + name);
        home.plist(std::string("Library/Containers/") + name + "/Container.plist",
                   Dictionary{{"Identifier", "com.example.App"}});
    }
    for (const char* name : {"org.peer.App.plist", "org.peer.App.helper.plist"})
        home.plist(std::string("Library/LaunchAgents/") + name,
                   Dictionary{{"Label", "com.example.App"}, {"Program", appURL.path + "/Contents/MacOS/Sample"}});

    expectCases({
        {"Containers", "org.peer.App", true},
        {"Containers", "ORG.PEER.SIGNED", true},
        {"Containers", "org.peer.App.helper", false},
        {"LaunchAgents", "org.peer.App.plist", true},
        {"LaunchAgents", "org.peer.App.helper.plist", false},
    });
    const auto family = evaluate(home.path("Library/Containers/org.peer.App.helper"), homeLocation("Containers"), false,
                                 coInstalled);
    EXPECT_TRUE(family);  // its recorded owner makes it this application's
}

TEST_F(AnalysisPrefilterTest, AnIdentityOutsideAsciiIsNeverFiltered) {
    // The letter ä lies outside ASCII. The same org.other.Thing folder is dropped in the first
    // test, so the identity alone changes the verdict here.
    identity.bundleIdentifier = "com.exämple.App";
    home.folder("Library/Caches/org.other.Thing");
    expectCases({{"Caches", "org.other.Thing", false}});
}

}  // namespace
}  // namespace corvanta
