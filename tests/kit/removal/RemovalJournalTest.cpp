#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kit/removal/RemovalJournal.h"
#include "platform/foundation/Uuid.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

AnalysisSnapshot preRemoval() {
    AnalysisSnapshot snapshot;
    snapshot.id = makeUuidString();
    snapshot.appURL = FileURL::directory("/Applications/Alpha.app");
    snapshot.identity.name = "Alpha";
    return snapshot;
}

TrashOperation operation(const std::string& name, bool succeeded) {
    return TrashOperation{.id = makeUuidString(),
                          .originalURL = FileURL::file("/home/u/" + name),
                          .trashedURL = succeeded ? std::optional(FileURL::file("/home/u/.Trash/" + name)) : std::nullopt,
                          .succeeded = succeeded,
                          .errorDescription = succeeded ? std::nullopt : std::optional<std::string>("No."),
                          .failureReason = std::nullopt};
}

std::string onlyJournal(const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) return entry.path().string();
    return {};
}

TEST(RemovalJournalTest, AnUnfinishedJournalNamesEveryFinishedMoveAndNothingElse) {
    TemporaryFolder folder;
    const Date started = dateFromReferenceSeconds(800'000'000);
    auto journal = RemovalJournal::start(folder.path() + "/Corvanta", preRemoval(), started);
    ASSERT_TRUE(journal);
    const TrashOperation moved = operation("a.plist", true);
    journal->recordMove(moved);
    journal->recordMove(operation("b.plist", false));
    // A write cut short by the kill: only whole lines count.
    std::ofstream(onlyJournal(folder.path() + "/Corvanta"), std::ios::app) << R"({"id":"1234)";
    std::ofstream(folder.path() + "/Corvanta/history.json") << "[]";

    const auto found = RemovalJournal::unfinished(folder.path() + "/Corvanta");

    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].record.operations, std::vector<TrashOperation>{moved});
    EXPECT_EQ(found[0].record.identity.name, "Alpha");
    EXPECT_EQ(found[0].record.createdAt, started);
    EXPECT_EQ(found[0].record.preRemovalSnapshot.appURL, preRemoval().appURL);
    EXPECT_FALSE(found[0].record.postRemovalSnapshot.has_value());

    journal->finish();
    EXPECT_TRUE(RemovalJournal::unfinished(folder.path() + "/Corvanta").empty());
}

TEST(RemovalJournalTest, AJournalWithoutAReadableHeaderIsKeptButNotRecorded) {
    TemporaryFolder folder;
    for (const char* text : {"", "not json\n", "{\"startedAt\":1}\n", "{\"startedAt\":1,\"preRemovalSnapshot\":{}}"}) {
        SCOPED_TRACE(text);
        const std::string path = folder.path() + "/" + RemovalJournal::namePrefix + "x.jsonl";
        std::ofstream(path) << text;
        EXPECT_TRUE(RemovalJournal::unfinished(folder.path()).empty());
        EXPECT_TRUE(std::filesystem::exists(path));
    }
}

}  // namespace
}  // namespace corvanta
