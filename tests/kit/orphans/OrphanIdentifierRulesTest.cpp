/*
 * Runs OrphanScanner's static identifier rules over tables of strings, without building files on
 * disk. The rules cover reading an identifier from an artifact name, matching it to installed
 * owners, spotting test fixtures and shared kits, and cutting out a vendor prefix. They share the
 * idea of dot-separated components but differ in detail: owner and shared-kit matching ignore
 * case, while the fixture rule tells "MyAppTests" from "myapptests".
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kit/orphans/OrphanScanner.h"

namespace corvanta {
namespace {

TEST(OrphanIdentifierRulesTest, InfersIdentifierFromName) {
    struct Case {
        std::string name;
        std::optional<std::string> identifier;
    };
    // At least three components must remain once a suffix is removed: "com.maker.plist" shrinks to
    // "com.maker" and gives nothing. Apple names are refused in either case and behind a group
    // prefix, and a space or "!" rejects the whole name. An accepted name keeps its case and even
    // an empty component, as in "com.maker..tool".
    const std::vector<Case> cases = {
        {"com.maker.tool.plist", "com.maker.tool"},
        {"com.maker.tool.savedState", "com.maker.tool"},
        {"com.maker.tool", "com.maker.tool"},
        {"Com.Maker.Tool.cache", "Com.Maker.Tool"},
        {"Preferences.plist", std::nullopt},
        {"com.maker.plist", std::nullopt},
        {"com.apple.finder.plist", std::nullopt},
        {"COM.APPLE.Finder", std::nullopt},
        {"group.com.apple.notes", std::nullopt},
        {"systemgroup.com.apple.x", std::nullopt},
        {"com.maker.my tool", std::nullopt},
        {"com.maker.tool!", std::nullopt},
        {"de.m\u00fcller.app", "de.m\u00fcller.app"},
        {"de.mu\u0308ller.app", "de.mu\u0308ller.app"},  // decomposed letters count as letters
        {"com.maker..tool", "com.maker..tool"},
        {"com.maker.tool.plist.lockfile", "com.maker.tool.plist"},  // each suffix once, in order
        {"com.maker-x.tool_2", "com.maker-x.tool_2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OrphanScanner::inferredBundleIdentifier(c.name), c.identifier);
    }
}

TEST(OrphanIdentifierRulesTest, InstalledOwnerCoversParentsAndChildrenButNotLookalikes) {
    const std::set<std::string> installed = {"com.maker.tool"};
    // Ownership runs both ways along the dots: the installed com.maker.tool covers its child
    // com.maker.tool.agent and its parent com.maker.
    for (const std::string owned : {"com.maker.tool", "COM.MAKER.TOOL", "com.maker.tool.agent", "com.maker"}) {
        EXPECT_TRUE(OrphanScanner::hasInstalledOwner(owned, installed)) << owned;
    }
    // Shared leading characters do not count without a dot boundary, so "toolbox" is not owned by
    // "tool", nor is "com.make" a parent.
    for (const std::string unowned : {"com.maker.toolbox", "com.make", "org.maker.tool"}) {
        EXPECT_FALSE(OrphanScanner::hasInstalledOwner(unowned, installed)) << unowned;
    }
    EXPECT_FALSE(OrphanScanner::hasInstalledOwner("com.maker.tool", {}));
}

TEST(OrphanIdentifierRulesTest, RecognisesTestFixtures) {
    for (const std::string fixture :
         {"com.example", "COM.EXAMPLE.app", "test.maker.app", "MyAppTests.maker.app", "UITests.maker.app",
          "xctest.verify.case"}) {
        EXPECT_TRUE(OrphanScanner::isLikelyTestFixture(fixture)) << fixture;
    }
    // Near misses: "com.examples" runs past the component "example", the lower-case "myapptests"
    // fails where "MyAppTests" passes, and "verify" in these positions is not enough. An empty
    // identifier is not a fixture.
    for (const std::string ordinary : {"myapptests.maker.app", "com.makertests.app", "io.verify.app",
                                       "abc.def.verify", "com.examples.app", "", "com.maker.verify.x"}) {
        EXPECT_FALSE(OrphanScanner::isLikelyTestFixture(ordinary)) << ordinary;
    }
}

TEST(OrphanIdentifierRulesTest, SharedKitPrefixesMatchWholeComponents) {
    // A prefix may be followed by a dot, a hyphen or an underscore, but not by another letter,
    // which is why "com.google.firebasex" fails below.
    for (const std::string shared :
         {"com.google.firebase", "com.google.firebase.crashlytics", "com.google.firebase-x", "com.google.firebase_y",
          "COM.Google.Firebase", "org.sparkle-project.Sparkle", "org.sparkle-project.sparkle.Updater",
          "com.hackemist.SDImageCache.default", "com.revenuecat.user_defaults", "com.revenuecat.purchases.cache"}) {
        EXPECT_TRUE(OrphanScanner::isKnownSharedSDKComponent(shared)) << shared;
    }
    for (const std::string other : {"com.google.firebasex", "com.google", "com.revenuecat.other"}) {
        EXPECT_FALSE(OrphanScanner::isKnownSharedSDKComponent(other)) << other;
    }
    // Adding or removing a shared prefix means updating this count as well.
    EXPECT_EQ(OrphanScanner::knownSharedSDKComponentPrefixes().size(), 10u);
}

TEST(OrphanIdentifierRulesTest, VendorPrefix) {
    struct Case {
        std::string identifier;
        std::optional<std::string> vendor;
    };
    // The result is lower-cased and needs a further component after the vendor. Normally the
    // vendor is two labels, but io.github takes a third, so "io.github.tool" has nothing left over
    // and gives none. Empty components are dropped here, turning "com..maker..tool" into
    // "com.maker", and an unknown first label such as "maker" gives none.
    const std::vector<Case> cases = {
        {"com.maker.tool", "com.maker"},
        {"COM.Maker.Tool", "com.maker"},
        {"de.maker.tool", "de.maker"},
        {"io.github.someone.tool", "io.github.someone"},
        {"IO.GitHub.Someone.tool.x", "io.github.someone"},
        {"io.github.tool", std::nullopt},
        {"maker.tool.agent", std::nullopt},
        {"com.maker", std::nullopt},
        {"com..maker..tool", "com.maker"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(OrphanScanner::vendorPrefix(c.identifier), c.vendor);
    }
}

TEST(OrphanIdentifierRulesTest, ReverseDNSFirstLabels) {
    // Two-letter labels pass like country codes, and length is counted in letters: the last entry
    // is two letters but four bytes in UTF-8.
    for (const std::string label : {"com", "ORG", "mobi", "int", "de", "\u00fc\u00df"}) {
        EXPECT_TRUE(OrphanScanner::isReverseDNSPrefix(label)) << label;
    }
    for (const std::string label : {"maker", "c", "abc", "", "comm"}) {
        EXPECT_FALSE(OrphanScanner::isReverseDNSPrefix(label)) << label;
    }
}

}  // namespace
}  // namespace corvanta
