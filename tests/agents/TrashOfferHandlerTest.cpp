/*
 * Hands newly trashed bundles to the offer handler and watches its two effects: the URLs it opens
 * and the bundle identifiers it records in the shared store. The fixture supplies the clock, the
 * running state and the URL opener, and builds the bundles below a temporary Trash folder. A test
 * that needs a history writes it to the store before it calls the handler.
 */
#include "agents/sentinel/TrashOfferHandler.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/BundleBuilder.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

// A fixed clock makes the age of a recorded move exact, so 599 and 601 seconds reliably fall on
// different sides of the handler's limit.
const Date now = Date{} + std::chrono::hours(24 * 365 * 56);

class TrashOfferHandlerTest : public ::testing::Test {
protected:
    // Each call makes a new handler, so what has to last from one bundle to the next must come
    // from the store. The callbacks read the fixture when they are called, so applicationRuns can
    // change between cases.
    TrashOfferHandler handler() {
        return TrashOfferHandler({.store = store,
                                  .ownBundlePath = "/Applications/Corvanta.app",
                                  .mainApplicationRuns = [this] { return applicationRuns; },
                                  .now = [] { return now; },
                                  .openURL = [this](const std::string& url) { opened.push_back(url); }});
    }
    FileURL trashed(const std::string& name, std::optional<std::string> identifier) {
        BundleBuilder bundle(trash + "/" + name);
        if (identifier) bundle.identifier(*identifier);
        return FileURL::directory(bundle.build());
    }

    TemporaryFolder folder;
    // The folder must be declared before the Trash path and the store, because members are
    // initialized in order and both use its path.
    std::string trash = folder.path() + "/.Trash";
    SentinelSharedStore store{FileURL::file(folder.path() + "/state/sentinel-shared.json")};
    bool applicationRuns = false;
    std::vector<std::string> opened;
};

TEST_F(TrashOfferHandlerTest, OffersARecordedReviewThroughTheHandoffURL) {
    handler().handleNewTrashApp(trashed("Example & Co.app", "com.example.Tool"));

    // The space and the "&" in the name are percent-encoded, while the slashes stay. A bare "&"
    // would end the path parameter early and cut the name off after "Example ".
    EXPECT_EQ(opened, std::vector<std::string>{"corvanta://uninstall?path=" + trash +
                                               "/Example%20%26%20Co.app&source=sentinel"});
    EXPECT_EQ(store.load().recentlyOfferedBundleIDs, std::vector<std::string>{"com.example.Tool"});
}

TEST_F(TrashOfferHandlerTest, StaysQuietWhereTheDecisionOrTheRunningApplicationSaysSo) {
    ASSERT_TRUE(store.appendOffered("com.example.Offered", 64));
    // At 599 seconds the move still counts as recent. The record says Moved.app while the trashed
    // bundle is called "Moved 3.app", so the match has to allow for an added number.
    ASSERT_TRUE(store.replaceSelfMoves({{"/Applications/Moved.app", "Moved.app", now - std::chrono::seconds(599)}}));
    struct Case {
        std::string name;
        std::optional<std::string> identifier;
        bool applicationRuns;
    };
    const Case cases[] = {
        {"Fresh.app", "com.example.Fresh", true},          // Corvanta runs: its own watcher is in charge
        {"Again.app", "com.example.Offered", false},       // offered before
        {"Corvanta 2.app", "com.other.Copy", false},       // named like the bundle carrying the agent
        {"Moved 3.app", "com.example.Moved", false},       // Corvanta moved it a moment ago
    };
    for (const auto& c : cases) {
        applicationRuns = c.applicationRuns;
        handler().handleNewTrashApp(trashed(c.name, c.identifier));
        // The list is not cleared between cases, so it has to stay empty through the whole loop.
        EXPECT_TRUE(opened.empty()) << c.name;
    }
    EXPECT_EQ(store.load().recentlyOfferedBundleIDs, std::vector<std::string>{"com.example.Offered"});
}

TEST_F(TrashOfferHandlerTest, OffersABundleWithoutIdentifierWithoutRecordingIt) {
    // At 601 seconds, two more than in the test above, the recorded move no longer holds the offer
    // back.
    ASSERT_TRUE(store.replaceSelfMoves({{"/Applications/Old.app", "Old.app", now - std::chrono::seconds(601)}}));
    handler().handleNewTrashApp(trashed("Old.app", std::nullopt));

    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(store.load().recentlyOfferedBundleIDs.empty());
}

}  // namespace
}  // namespace corvanta
