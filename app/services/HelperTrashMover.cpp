/*
 * Fills one failed operation per URL first, then overwrites entries as more becomes known: the
 * guard picks the eligible URLs, the optional probe can fail them all, and the transport sends
 * their resolved paths in a single call. Its answers find their way back through a map from
 * resolved path to input index. The calling thread does all of this, so it waits for the helper.
 */
#include "app/services/HelperTrashMover.h"

#include <map>

#include "app/services/HelperMoveOperations.h"
#include "kit/removal/ElevatedTrashMover.h"
#include "shared/CVHelperFailureMessage.h"

namespace corvanta {
namespace {

using namespace HelperMoveOperations;

struct Eligible {
    std::size_t index;  // into the input
    std::string resolvedPath;
};

TrashOperation answered(const FileURL& url, const CVMoveResult& result) {
    // A success that names no trashed path falls through to the failure branch, since a moved
    // record needs the place where the item went.
    if (result.succeeded && result.trashedPath) return moved(url, *result.trashedPath);
    std::string sentence = result.errorMessage.value_or(HelperTrashMover::refusedSentence);
    // No route moves it there, so it reads as the administrator prompt's refusal does.
    if (sentence == CVHelperFailureMessage::appOnOtherVolume)
        return failed(url, ElevatedTrashMover::otherVolumeSentence(url.lastPathComponent()), RemovalFailureReason::other);
    // The helper's text serves as its error code and is compared whole. The reason must be worked
    // out before the sentence is moved away below.
    const auto reason = sentence == CVHelperFailureMessage::trashFolderUnavailable
                            ? RemovalFailureReason::fullDiskAccess
                            : RemovalFailureReason::needsAdministrator;
    return failed(url, std::move(sentence), reason);
}

}  // namespace

Result<Done, PrivilegedRemovalError> HelperTrashMover::liveReachabilityProbe() {
    auto version = HelperXPCClient::helperVersion();
    if (!version) return fail(version.error());
    return Done{};
}

std::vector<TrashOperation> HelperTrashMover::moveToTrash(const std::vector<FileURL>& urls, const BatchStarted&) {
    // An eligible URL keeps the unanswered sentence unless something below decides otherwise.
    std::vector<TrashOperation> operations;
    operations.reserve(urls.size());
    std::vector<Eligible> eligible;
    for (std::size_t index = 0; index < urls.size(); ++index) {
        // Each pass pushes exactly one entry, so operations[i] belongs to urls[i]; the writes by
        // index further down depend on it.
        const ElevationCandidate candidate = candidateProvider(urls[index]);
        if (auto reason = ElevationGuard::ineligibilityReason(candidate)) {
            operations.push_back(failed(urls[index], std::move(*reason)));
        } else {
            operations.push_back(failed(urls[index], unansweredSentence));
            eligible.push_back({index, candidate.resolvedPath});
        }
    }
    // With nothing eligible, neither the probe nor the helper is called.
    if (eligible.empty()) return operations;

    const auto failEveryEligible = [&](const std::string& sentence, RemovalFailureReason reason) {
        for (const Eligible& item : eligible) operations[item.index] = failed(urls[item.index], sentence, reason);
    };
    if (reachabilityProbe && !reachabilityProbe()) {
        failEveryEligible(unreachableSentence, RemovalFailureReason::helperUnreachable);
        return operations;
    }

    // For two URLs with one resolved path, the later one receives the answer.
    std::map<std::string, std::size_t> indexByResolvedPath;
    std::vector<std::string> paths;
    for (const Eligible& item : eligible) {
        // If URLs 0 and 2 resolve to the same path, the entry ends as 2: operation 2 takes the
        // answer and operation 0 keeps the unanswered sentence.
        indexByResolvedPath[item.resolvedPath] = item.index;
        paths.push_back(item.resolvedPath);
    }
    const auto results = transport(paths);
    if (!results) {
        const auto failure = callFailure(results.error(), cancelledSentence, otherErrorSentence);
        failEveryEligible(failure.sentence, failure.reason);
        return operations;
    }
    for (const CVMoveResult& result : results.value()) {
        // An answer for a path that was not sent is ignored, and an eligible item without an
        // answer keeps its first record.
        const auto found = indexByResolvedPath.find(result.sourcePath);
        if (found != indexByResolvedPath.end()) operations[found->second] = answered(urls[found->second], result);
    }
    return operations;
}

}  // namespace corvanta
