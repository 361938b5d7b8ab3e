/*
 * Turns a list of receipt URLs into one helper call and the helper's answers back into operations.
 * The URLs are reduced to identifiers, sent through transport, and the answers are indexed by
 * canonical path so that either spelling of a path finds its own. filesMoved works out the
 * affected files from the same identifiers without calling the helper.
 */
#include "app/services/ReceiptHelperMover.h"

#include <map>
#include <set>

#include "app/services/HelperMoveOperations.h"
#include "shared/CVHelperFailureMessage.h"
#include "shared/CVReceiptGuard.h"

namespace corvanta {
namespace {

using namespace HelperMoveOperations;

// "/var" is a link to "/private/var": the helper answers with one spelling, the caller may
// have used the other.
std::string canonicalPath(const std::string& path) {
    std::string standardized = paths::standardized(path);
    // Only the eight characters of "/private" go, so "/private/var/db/a.bom" becomes
    // "/var/db/a.bom".
    if (paths::hasPathPrefix(standardized, "/private/var")) standardized.erase(0, std::string_view("/private").size());
    return standardized;
}

// A receipt on another volume than the Trash needs no administrator rights: nothing can move it there.
TrashOperation refusal(const FileURL& url, const std::optional<std::string>& sentence) {
    // An empty optional never equals the sentence, so the dereference is reached only with a
    // value.
    if (sentence == CVHelperFailureMessage::receiptOnOtherVolume)
        return failed(url, *sentence, RemovalFailureReason::other);
    return failed(url, sentence.value_or(ReceiptHelperMover::refusedSentence));
}

}  // namespace

std::vector<std::string> ReceiptHelperMover::identifiers(const std::vector<FileURL>& urls) {
    std::set<std::string> unique;
    // a.b.bom and a.b.plist both shrink to a.b, which the set keeps once, so one receipt is asked
    // for once.
    for (const FileURL& url : urls) unique.insert(paths::deletingPathExtension(url.lastPathComponent()));
    return {unique.begin(), unique.end()};
}

std::vector<FileURL> ReceiptHelperMover::filesMoved(const std::vector<FileURL>& urls) const {
    std::vector<FileURL> files = urls;
    std::set<std::string> named;
    // Seeding the set with the given URLs keeps a lexical path that repeats one of them, in either
    // spelling, from being added again.
    for (const FileURL& url : urls) named.insert(canonicalPath(url.path));
    for (const std::string& identifier : identifiers(urls)) {
        // A rejected identifier adds no paths, but its URL stays in the result because the list
        // began as a copy of the URLs.
        if (CVReceiptGuard::staticIDRejectionReason(identifier)) continue;
        for (auto& path : CVReceiptGuard::lexicalPaths(identifier)) {
            if (named.insert(canonicalPath(path)).second) files.push_back(FileURL::file(std::move(path)));
        }
    }
    return files;
}

std::vector<TrashOperation> ReceiptHelperMover::moveToTrash(const std::vector<FileURL>& urls, const BatchStarted&) {
    std::vector<TrashOperation> operations;
    // With nothing to move, the helper is not called at all.
    if (urls.empty()) return operations;
    operations.reserve(urls.size());

    const auto results = transport(identifiers(urls));
    if (!results) {
        // A failed call says nothing about single files, so every URL gets the same sentence and
        // reason.
        const auto failure = callFailure(results.error(), cancelledSentence, otherErrorSentence);
        for (const FileURL& url : urls) operations.push_back(failed(url, failure.sentence, failure.reason));
        return operations;
    }

    // The pointers lead into results, which must stay unchanged until the operations are built.
    std::map<std::string, const CVMoveResult*> resultByPath;  // a later answer for one path wins
    std::vector<std::string> answeredPaths;                    // in the order first answered
    for (const CVMoveResult& result : results.value()) {
        // For a repeated path the result is replaced but inserted is false, so the path keeps its
        // first place in the order.
        const auto [at, inserted] = resultByPath.insert_or_assign(canonicalPath(result.sourcePath), &result);
        if (inserted) answeredPaths.push_back(at->first);
    }

    std::set<std::string> claimed;
    for (const FileURL& url : urls) {
        const std::string path = canonicalPath(url.path);
        const auto found = resultByPath.find(path);
        if (found == resultByPath.end()) {
            operations.push_back(failed(url, unansweredSentence));
            continue;
        }
        claimed.insert(path);
        const CVMoveResult& result = *found->second;
        // Success needs the Trash path too: an answer marked succeeded without one is reported as
        // a refusal.
        operations.push_back(result.succeeded && result.trashedPath ? moved(url, *result.trashedPath)
                                                                    : refusal(url, result.errorMessage));
    }
    // Files the helper moved because they belong to a named receipt, though no URL named them.
    for (const std::string& path : answeredPaths) {
        const CVMoveResult& result = *resultByPath.at(path);
        // Unnamed files that failed are left out, since the caller never asked for them by URL.
        if (claimed.count(path) == 0 && result.succeeded && result.trashedPath)
            operations.push_back(moved(FileURL::file(result.sourcePath), *result.trashedPath));
    }
    return operations;
}

}  // namespace corvanta
