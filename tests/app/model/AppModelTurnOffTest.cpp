/*
 * Exercises turning off a leftover background item, from the dialog to the state it leaves behind.
 * A request stores the finding, and a confirmation queues work that checks the item against the
 * current background item records before launchctl is run. On success the label is remembered and
 * its rows leave the snapshot; an item that fails the check or has an unusable label changes
 * neither. An orphan scan follows in each of these outcomes, and the fixture replaces it with a
 * counter.
 */
#include <algorithm>

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/modelkit/AppModelTestAccess.h"
#include "tests/app/modelkit/OwnerlessAgent.h"

namespace corvanta {
namespace {

// Findings carry no label of their own. The tests put it in the file name, and the model gets it
// back from there.
const std::string agentLabel = "com.acme.syncagent";

// Without a display name, the dialog has to fall back on the label taken from the path.
FileFinding finding(const std::string& id, const std::string& path, FindingKind kind,
                    std::optional<std::string> displayName = std::nullopt) {
    FileFinding made;
    made.id = id;
    made.url = FileURL::file(path);
    made.kind = kind;
    made.confidence = FindingConfidence::review;
    made.isProtectedLocation = true;
    made.displayName = std::move(displayName);
    return made;
}

class AppModelTurnOffTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto dependencies = bench.dependencies();
        // The lambda holds its own shared pointer to the counter, so the model and the fixture
        // count in the same place. The empty result means a rescan brings in no findings.
        dependencies.orphanScan = [scans = orphanScans](const std::vector<InstalledApplication>&,
                                                        const std::vector<AppIdentity>&, const std::set<std::string>&) {
            ++*scans;
            return OrphanScanResult{};
        };
        model = std::make_unique<AppModel>(std::move(dependencies), bench.environment());
        bench.executor->runUntilIdle();
    }

    // Both parts are needed: records count only when the store's status says they were parsed.
    void readableRecords(std::vector<BackgroundItemRecord> records) {
        bench.backgroundItems->records = std::move(records);
        bench.backgroundItems->status = {BackgroundItemStoreStatus::Parsed{.version = 2, .filesParsed = 1}};
    }

    // launchctl names a job in a user's login session as gui/<uid>/<label>, with the uid of the
    // user running the test.
    std::string launchctlTarget(const std::string& label) const {
        return "gui/" + std::to_string(::getuid()) + "/" + label;
    }

    // Runs the whole path to the end; tests that check the state in between make the calls
    // themselves.
    void turnOff(const FileFinding& item) {
        model->requestNeutralizeBackgroundItem(item);
        model->confirmNeutralizeBackgroundItem();
        bench.executor->runUntilIdle();
    }

    ModelTestBench bench;
    std::shared_ptr<int> orphanScans = std::make_shared<int>(0);
    std::unique_ptr<AppModel> model;
};

TEST_F(AppModelTurnOffTest, TheDialogNamesTheItemByItsNameOrLabel) {
    const std::string rest =
        " from running at login and moves its leftover settings file to the Trash (you can recover it). No password "
        "needed. macOS keeps a small entry only you can remove - in System Settings > General > Login Items & "
        "Extensions - if you want it gone completely.";
    // Nothing has been requested yet, so the text falls back on a general phrase.
    EXPECT_EQ(model->neutralizeConfirmationMessage(), "This stops this background item" + rest);
    model->requestNeutralizeBackgroundItem(
        finding("A", "/Users/u/Library/LaunchAgents/" + agentLabel + ".plist", FindingKind::backgroundItem, "Acme Sync"));
    EXPECT_TRUE(model->pendingNeutralizeConfirmation());
    EXPECT_EQ(model->neutralizeConfirmationMessage(), "This stops \"Acme Sync\"" + rest);
    // The first request was not cancelled; the second takes its place, and the name becomes the
    // file name without ".plist".
    model->requestNeutralizeBackgroundItem(
        finding("A", "/Users/u/Library/LaunchAgents/" + agentLabel + ".plist", FindingKind::backgroundItem));
    EXPECT_EQ(model->neutralizeConfirmationMessage(), "This stops \"" + agentLabel + "\"" + rest);

    model->cancelNeutralizeBackgroundItem();
    EXPECT_FALSE(model->pendingNeutralizeConfirmation());
    EXPECT_EQ(model->pendingNeutralizeFinding(), std::nullopt);
    // After a cancel there is no finding to act on, so confirming must queue nothing and leave the
    // model idle.
    model->confirmNeutralizeBackgroundItem();
    EXPECT_FALSE(model->isWorking());
    EXPECT_EQ(bench.executor->waitingDetached(), 0u);
}

// The job is stopped and disabled, its label remembered, both of its rows dropped, and orphans rescanned.
TEST_F(AppModelTurnOffTest, TurningOffDropsEveryRowOfTheLabelAndRemembersIt) {
    readableRecords({ownerlessAgent(agentLabel)});
    // The printed state is what makes wasRunning true. The empty answers let the disable and
    // bootout steps count as done.
    bench.commandRunner->answer({"/bin/launchctl", "print", launchctlTarget(agentLabel)}, "state = running");
    bench.commandRunner->answer({"/bin/launchctl", "disable", launchctlTarget(agentLabel)}, "");
    bench.commandRunner->answer({"/bin/launchctl", "bootout", launchctlTarget(agentLabel)}, "");
    const auto agent = finding("A", "/Users/u/Library/LaunchAgents/" + agentLabel + ".plist", FindingKind::backgroundItem,
                               "Acme Sync");
    AnalysisSnapshot shown;
    shown.id = "ORPHANS";
    shown.appURL = FileURL::directory("/Users/u/Library");
    // A and B share the label from different folders, so both must go. C has the same file name
    // but is a preference, and D has another label, so both stay.
    shown.findings = {agent, finding("B", "/Library/LaunchAgents/" + agentLabel + ".plist", FindingKind::backgroundItem),
                      finding("C", "/Users/u/Library/Preferences/" + agentLabel + ".plist", FindingKind::preference),
                      finding("D", "/Users/u/Library/LaunchAgents/com.acme.other.plist", FindingKind::backgroundItem)};
    AppModelTestAccess::set(model->snapshot, shown);

    model->requestNeutralizeBackgroundItem(agent);
    model->confirmNeutralizeBackgroundItem();
    // The dialog's state is cleared as soon as the user confirms, before any queued work runs.
    EXPECT_FALSE(model->pendingNeutralizeConfirmation());
    EXPECT_EQ(model->pendingNeutralizeFinding(), std::nullopt);
    EXPECT_TRUE(model->isWorking());
    EXPECT_EQ(model->statusLine(), (StatusLine{"Turning off Acme Sync…", {"Acme Sync"}}));
    bench.executor->runUntilIdle();

    EXPECT_FALSE(model->isWorking());
    ASSERT_TRUE(model->neutralizeResult());
    EXPECT_TRUE(model->neutralizeResult()->wasRunning && model->neutralizeResult()->stopped &&
                model->neutralizeResult()->disabled);
    EXPECT_EQ(*bench.trashedLeftoverLabels, std::vector<std::string>{agentLabel});
    EXPECT_TRUE(AppModelTestAccess::neutralizedBackgroundItemLabels(*model).contains(agentLabel));
    ASSERT_TRUE(model->snapshot());
    // Dropping rows gives the snapshot a new id, while the application URL is carried over.
    EXPECT_NE(model->snapshot()->id, "ORPHANS");
    EXPECT_EQ(model->snapshot()->appURL, shown.appURL);
    std::vector<std::string> left;
    for (const auto& item : model->snapshot()->findings) left.push_back(item.id);
    EXPECT_EQ(left, (std::vector<std::string>{"C", "D"}));
    EXPECT_EQ(*orphanScans, 1);

    AppModelTestAccess::set(model->snapshot, AnalysisSnapshot{.findings = {finding("D", "/x/com.acme.other.plist", FindingKind::backgroundItem)}});
    // The records are replaced too, because an item whose label has no record is turned away and
    // its row would stay.
    readableRecords({ownerlessAgent("com.acme.other")});
    turnOff(model->snapshot()->findings[0]);
    // A snapshot left without findings is removed altogether instead of being kept empty.
    EXPECT_EQ(model->snapshot(), std::nullopt) << "the only row was dropped";
}

// An item that changed since the scan, or whose records cannot be read, is left alone.
TEST_F(AppModelTurnOffTest, AnItemThatIsNoLongerRemovableIsLeftAlone) {
    BackgroundItemRecord owned = ownerlessAgent(agentLabel);
    owned.executablePath = "/bin/sh";  // its program exists
    struct Case {
        std::string label;
        std::vector<BackgroundItemRecord> records;
        BackgroundItemStoreStatus status;
    };
    // In the first two cases the store is readable but holds no ownerless record for the label. In
    // the other three the record is fine and the status alone must stop the turn-off.
    const Case cases[] = {
        {"record gone", {}, {BackgroundItemStoreStatus::Parsed{}}},
        {"owner back", {owned}, {BackgroundItemStoreStatus::Parsed{}}},
        {"store missing", {ownerlessAgent(agentLabel)}, {BackgroundItemStoreStatus::StoreMissing{}}},
        {"unreadable store", {ownerlessAgent(agentLabel)}, {BackgroundItemStoreStatus::UnreadableShape{}}},
        {"too many entries", {ownerlessAgent(agentLabel)}, {BackgroundItemStoreStatus::DirectoryEntryLimitExceeded{}}},
    };
    for (const auto& c : cases) {
        bench.backgroundItems->records = c.records;
        bench.backgroundItems->status = c.status;
        const int scansBefore = *orphanScans;
        // The orphan rescan that follows writes its own status line, so every line shown is kept.
        std::vector<std::string> statuses;
        // The callback writes to statuses by reference; as statuses is declared first, it outlives
        // watch. A message equal to the last one kept is skipped.
        auto watch = model->observeWillChange([&] {
            if (statuses.empty() || statuses.back() != model->statusMessage()) statuses.push_back(model->statusMessage());
        });

        turnOff(finding("A", "/Users/u/Library/LaunchAgents/" + agentLabel + ".plist", FindingKind::backgroundItem));

        EXPECT_NE(std::find(statuses.begin(), statuses.end(), "That background item is no longer removable."),
                  statuses.end())
            << c.label;
        EXPECT_EQ(model->neutralizeResult(), std::nullopt) << c.label;
        // The runner and the model are shared by all cases, so these checks also cover the cases
        // already run.
        EXPECT_TRUE(bench.commandRunner->calls().empty()) << c.label;
        EXPECT_TRUE(AppModelTestAccess::neutralizedBackgroundItemLabels(*model).empty()) << c.label;
        // A stale item still leads to one new orphan scan.
        EXPECT_EQ(*orphanScans, scansBefore + 1) << c.label;
    }
}

// A label that launchd would not accept runs nothing, so it must stay visible to later scans.
TEST_F(AppModelTurnOffTest, ARefusedTurnOffKeepsTheRowAndTheLabelListed) {
    // The space is what makes the label unacceptable. The record itself is readable and ownerless,
    // so the earlier check passes and the refusal comes from the label.
    const std::string badLabel = "com.acme.sync agent";
    readableRecords({ownerlessAgent(badLabel)});
    const auto agent = finding("A", "/Users/u/Library/LaunchAgents/" + badLabel + ".plist", FindingKind::backgroundItem);
    AppModelTestAccess::set(model->snapshot, AnalysisSnapshot{.id = "ORPHANS", .findings = {agent}});

    turnOff(agent);

    // Unlike an item that is no longer removable, a refused one does produce a result, with
    // refused set.
    ASSERT_TRUE(model->neutralizeResult());
    EXPECT_TRUE(model->neutralizeResult()->refused);
    EXPECT_TRUE(bench.commandRunner->calls().empty());
    EXPECT_TRUE(AppModelTestAccess::neutralizedBackgroundItemLabels(*model).empty());
    ASSERT_TRUE(model->snapshot());
    // The unchanged id shows that the snapshot was not rebuilt, though the orphan scan still runs
    // once.
    EXPECT_EQ(model->snapshot()->id, "ORPHANS");
    EXPECT_EQ(*orphanScans, 1);
}

}  // namespace
}  // namespace corvanta
