/*
 * Checks what a RemovalOutcome derives from its list of trash operations and the state of its
 * recovery record. Counts, failures and hints come from the single operations, while the summary
 * sentence joins the counts with the record's state.
 */
#include "app/model/results/RemovalOutcome.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

// The path doubles as the id, so tests can recognise an operation by its path.
TrashOperation movedOperation(const std::string& path) {
    return TrashOperation{.id = path, .originalURL = FileURL::file(path), .succeeded = true};
}

// An empty reason stands for a failure that came without an explanation.
TrashOperation failedOperation(const std::string& path, std::optional<RemovalFailureReason> reason) {
    return TrashOperation{.id = path, .originalURL = FileURL::file(path), .succeeded = false, .failureReason = reason};
}

TEST(RemovalOutcomeTest, SummaryPerCountAndSaveResult) {
    struct SummaryCase {
        int moved;
        int failed;
        RecoveryRecord record;
        std::string expected;
    };
    constexpr auto saved = RecoveryRecord::saved;
    constexpr auto waiting = RecoveryRecord::waitingForHistoryFile;
    constexpr auto notKept = RecoveryRecord::notKept;
    // Exactly one moved item takes the singular, zero the plural. Once something failed, a saved
    // record is no longer mentioned, but a waiting or lost one still adds its sentence: two moved
    // and one failed gives one sentence when saved and two when not kept.
    const SummaryCase cases[] = {
        {0, 0, saved, "Moved 0 items to Trash. A recovery record was saved."},
        {1, 0, saved, "Moved 1 item to Trash. A recovery record was saved."},
        {3, 0, saved, "Moved 3 items to Trash. A recovery record was saved."},
        {1, 2, saved, "Moved 1 item; 2 couldn't be moved to Trash."},
        {2, 1, saved, "Moved 2 items; 1 couldn't be moved to Trash."},
        {0, 1, saved, "Moved 0 items; 1 couldn't be moved to Trash."},
        {3, 0, waiting,
         "Moved 3 items to Trash. The recovery record is kept and will be saved once the history file can be written."},
        {2, 1, waiting,
         "Moved 2 items; 1 couldn't be moved to Trash. The recovery record is kept and will be saved once the history "
         "file can be written."},
        {3, 0, notKept, "Moved 3 items to Trash. The recovery record could not be saved."},
        {2, 1, notKept, "Moved 2 items; 1 couldn't be moved to Trash. The recovery record could not be saved."},
    };
    for (const SummaryCase& c : cases) {
        RemovalOutcome outcome{.record = c.record};
        // Failures go in before the moved items, so moved() has to look at each operation's
        // success and cannot rely on position.
        for (int i = 0; i < c.failed; ++i) outcome.operations.push_back(failedOperation("/f" + std::to_string(i), {}));
        for (int i = 0; i < c.moved; ++i) outcome.operations.push_back(movedOperation("/m" + std::to_string(i)));
        EXPECT_EQ(outcome.moved(), c.moved) << c.expected;
        EXPECT_EQ(outcome.summary(), c.expected);
    }
}

// Only missing Full Disk Access and missing administrator rights lead to a hint, each to its own.
// The remaining reasons, and no reason at all, set neither.
TEST(RemovalOutcomeTest, FailuresKeepOrderAndOnlyTwoReasonsSetHints) {
    struct HintCase {
        std::optional<RemovalFailureReason> reason;
        bool fullDiskAccess;
        bool administrator;
    };
    const HintCase cases[] = {
        {std::nullopt, false, false},
        {RemovalFailureReason::fullDiskAccess, true, false},
        {RemovalFailureReason::needsAdministrator, false, true},
        {RemovalFailureReason::helperUnreachable, false, false},
        {RemovalFailureReason::itemMissing, false, false},
        {RemovalFailureReason::changedSinceAnalysis, false, false},
        {RemovalFailureReason::other, false, false},
    };
    for (const HintCase& c : cases) {
        // A success sits between two failures, so failures() must leave out the middle one and
        // keep /a before /c. The last failure has no reason, so a hint can only come from the
        // first.
        const RemovalOutcome outcome{.operations = {failedOperation("/a", c.reason), movedOperation("/b"),
                                                    failedOperation("/c", std::nullopt)}};
        // Asserted rather than expected, because the next lines index into the list.
        ASSERT_EQ(outcome.failures().size(), 2U);
        EXPECT_EQ(outcome.failures()[0].id, "/a");
        EXPECT_EQ(outcome.failures()[1].id, "/c");
        EXPECT_EQ(outcome.needsFullDiskAccess(), c.fullDiskAccess);
        EXPECT_EQ(outcome.needsAdministrator(), c.administrator);
    }
}

// A reason counts only on an operation that failed. One left on a successful operation must
// neither list it as a failure nor ask for administrator rights.
TEST(RemovalOutcomeTest, ReasonOnSucceededOperationSetsNoHint) {
    TrashOperation operation = movedOperation("/a");
    operation.failureReason = RemovalFailureReason::needsAdministrator;
    const RemovalOutcome outcome{.operations = {operation}};
    EXPECT_TRUE(outcome.failures().empty());
    EXPECT_FALSE(outcome.needsAdministrator());
}

}  // namespace
}  // namespace corvanta
