/*
 * Derives the sentence, the lists and the permission hints from the operations and the record
 * state. Nothing is cached, so a change of `record` shows in the next `summary`.
 */
#include "app/model/results/RemovalOutcome.h"

#include <algorithm>

namespace corvanta {
namespace {

bool someFailureHas(const RemovalOutcome& outcome, RemovalFailureReason reason) {
    // A reason counts only on an operation that did not succeed.
    return std::ranges::any_of(outcome.operations, [reason](const TrashOperation& operation) {
        return !operation.succeeded && operation.failureReason == reason;
    });
}

}  // namespace

int RemovalOutcome::moved() const {
    return static_cast<int>(std::ranges::count_if(operations, &TrashOperation::succeeded));
}

std::string RemovalOutcome::summary() const {
    const int movedCount = moved();
    // Whatever was not moved counts as failed, so the two numbers add up to the size of the list.
    const int failedCount = static_cast<int>(operations.size()) - movedCount;
    std::string text = "Moved " + std::to_string(movedCount) + (movedCount == 1 ? " item" : " items");
    if (failedCount == 0) {
        text += " to Trash.";
        // A saved record is mentioned only when nothing failed; after a partial failure it adds no
        // sentence.
        if (record == RecoveryRecord::saved) return text + " A recovery record was saved.";
    } else {
        text += "; " + std::to_string(failedCount) + " couldn't be moved to Trash.";
    }
    // A record that never reaches the disk cannot put anything back; the user must not assume it can.
    if (record == RecoveryRecord::waitingForHistoryFile)
        text += " The recovery record is kept and will be saved once the history file can be written.";
    // With 3 operations, 1 of them failed, and no record kept: "Moved 2 items; 1 couldn't be moved
    // to Trash. The recovery record could not be saved."
    if (record == RecoveryRecord::notKept) text += " The recovery record could not be saved.";
    return text;
}

std::vector<TrashOperation> RemovalOutcome::failures() const {
    std::vector<TrashOperation> failed;
    std::ranges::copy_if(operations, std::back_inserter(failed),
                         [](const TrashOperation& operation) { return !operation.succeeded; });
    return failed;
}

bool RemovalOutcome::needsFullDiskAccess() const {
    return someFailureHas(*this, RemovalFailureReason::fullDiskAccess);
}

bool RemovalOutcome::needsAdministrator() const {
    return someFailureHas(*this, RemovalFailureReason::needsAdministrator);
}

}  // namespace corvanta
