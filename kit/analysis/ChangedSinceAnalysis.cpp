/*
 * Splits findings just before removal by comparing the identity pinned at analysis with one read
 * now. What still matches passes through, and the rest become failed operations that carry a
 * sentence and a reason, so each input ends up in exactly one of the two lists.
 */
#include "kit/analysis/ChangedSinceAnalysis.h"

#include "platform/foundation/Uuid.h"

namespace corvanta::ChangedSinceAnalysis {
namespace {

TrashOperation refusal(const FileFinding& finding, const char* sentence, RemovalFailureReason reason) {
    return TrashOperation{.id = makeUuidString(),
                          .originalURL = finding.url,
                          .trashedURL = std::nullopt,
                          .succeeded = false,
                          .errorDescription = sentence,
                          .failureReason = reason};
}

}  // namespace

Partition partition(const std::vector<FileFinding>& findings, const IdentityReader& currentIdentity) {
    Partition result;
    for (const FileFinding& finding : findings) {
        // With no pinned identity there is nothing to compare, so the reader is not called.
        if (!finding.diskIdentity) {
            result.unchanged.push_back(finding);
            continue;
        }
        // Read once per finding, so both tests below judge the same answer.
        const auto current = currentIdentity(finding.url);
        if (!current)
            result.refused.push_back(refusal(finding, noLongerThereSentence, RemovalFailureReason::itemMissing));
        else if (*current == *finding.diskIdentity)
            result.unchanged.push_back(finding);
        else
            result.refused.push_back(refusal(finding, changedSentence, RemovalFailureReason::changedSinceAnalysis));
    }
    return result;
}

}  // namespace corvanta::ChangedSinceAnalysis
