/*
 * Turns each batch request into a list of per-item results and sends it as one encoded reply. The
 * four batch operations first run a shared check on the connection and the batch size, and a
 * refusal there answers for the whole batch before any item is looked at. Otherwise each item
 * passes a check on its text, then a gathering of facts, then a check on those facts, and only
 * then reaches PrivilegedTrashExecutor with the peer's user and group. An item that fails is
 * recorded and the loop goes on, so earlier moves stand.
 */
#include "helper/HelperService.h"

#include <exception>

#include "helper/HelperFacts.h"
#include "helper/PrivilegedTrashExecutor.h"
#include "shared/CVReceiptGuard.h"
#include "shared/CVRemovalGuard.h"
#include "shared/CVTrashGuard.h"
#include "shared/Identifiers.h"

namespace corvanta {
namespace {

using PrivilegedTrashExecutor::MoveError;

// The reply data; "[]" if the results cannot be encoded.
std::string encode(const std::vector<CVMoveResult>& results) {
    try {
        return Json(results).dump();
    } catch (const std::exception&) {
        // Items may already have been moved or deleted by now, so an empty list from here does not
        // prove that nothing happened.
        return "[]";
    }
}

// Gives one failure per source, duplicates included, so an empty request yields an empty list even
// when it is refused.
std::vector<CVMoveResult> refuseAll(const std::vector<std::string>& sources, const std::string& message) {
    std::vector<CVMoveResult> results;
    results.reserve(sources.size());
    for (const auto& source : sources) results.push_back(CVMoveResult::failure(source, message));
    return results;
}

// The executor's outcome as the item's result.
template <typename Value, typename Success>
CVMoveResult resultOf(const std::string& source, const Result<Value, MoveError>& outcome, Success success) {
    // The success callback runs only when there is a value, which lets operations that return a
    // path and one that returns Done share the same failure handling.
    if (!outcome) return CVMoveResult::failure(source, outcome.error().message);
    return success(outcome.value());
}

// Every lexical receipt path of the identifiers, in request order; the two paths of an
// identifier are built from it whether or not it passes the guard.
std::vector<std::string> allLexicalPaths(const std::vector<std::string>& identifiers) {
    std::vector<std::string> all;
    for (const auto& identifier : identifiers)
        for (auto& path : CVReceiptGuard::lexicalPaths(identifier)) all.push_back(std::move(path));
    return all;
}

}  // namespace

// The connection check must come first, because the next line reads the peer's user. Callers
// dereference the connection without a further check once this returns nothing. A batch of exactly
// the cap passes; one more item is refused.
std::optional<std::string> HelperService::prologueRefusal(std::size_t count, std::size_t cap,
                                                          const char* tooMany) const {
    if (!connection_) return std::string("No connection context.");
    if (connection_->uid == 0) return std::string("Refused: request is not from a user session.");
    if (count > cap) return std::string(tooMany);
    return std::nullopt;
}

void HelperService::moveAppBundlesToTrash(const std::vector<std::string>& paths, DataReply reply) {
    if (auto refusal = prologueRefusal(paths.size(), CVRemovalGuard::maxBatchCount, "Too many items in one request."))
        return reply(encode(refuseAll(paths, *refusal)));
    std::vector<CVMoveResult> results;
    for (const auto& path : paths) {
        // Needs only the path as sent, so a refusal here spares gathering facts about the item.
        if (auto reason = CVRemovalGuard::staticRejectionReason(path)) {
            results.push_back(CVMoveResult::failure(path, *reason));
            continue;
        }
        const auto facts = gatherRemovalFacts(path);
        if (!facts) {
            results.push_back(CVMoveResult::failure(path, "The item could not be found."));
            continue;
        }
        if (auto reason = CVRemovalGuard::rejectionReason(*facts)) {
            results.push_back(CVMoveResult::failure(path, *reason));
            continue;
        }
        // The executor gets the resolved path that was judged, while the result carries the path
        // as requested, so the caller can match it to its own list.
        results.push_back(resultOf(
            path, PrivilegedTrashExecutor::moveToTrash(facts->resolvedPath, connection_->uid, connection_->gid),
            [&](const std::string& trashed) { return CVMoveResult::success(path, trashed); }));
    }
    reply(encode(results));
}

void HelperService::moveReceiptsToTrash(const std::vector<std::string>& identifiers, DataReply reply) {
    if (auto refusal = prologueRefusal(identifiers.size(), CVReceiptGuard::maxBatchCount,
                                       "Too many receipts in one request."))
        return reply(encode(refuseAll(allLexicalPaths(identifiers), *refusal)));
    std::vector<CVMoveResult> results;
    // The result count need not equal the identifier count. An identifier refused by its text gets
    // a failure for both of its paths, while an accepted one with a single existing file gets one
    // result and one with no files gets none.
    for (const auto& identifier : identifiers) {
        const auto lexicalPaths = CVReceiptGuard::lexicalPaths(identifier);
        if (auto reason = CVReceiptGuard::staticIDRejectionReason(identifier)) {
            for (const auto& path : lexicalPaths) results.push_back(CVMoveResult::failure(path, *reason));
            continue;
        }
        for (const auto& path : lexicalPaths) {
            // A receipt file that does not exist gets no result at all.
            const auto facts = gatherReceiptFacts(path);
            if (!facts) continue;
            if (auto reason = CVReceiptGuard::receiptRejectionReason(*facts)) {
                results.push_back(CVMoveResult::failure(path, *reason));
                continue;
            }
            results.push_back(resultOf(
                path,
                PrivilegedTrashExecutor::moveReceiptToTrash(facts->resolvedPath, connection_->uid, connection_->gid),
                [&](const std::string& trashed) { return CVMoveResult::success(path, trashed); }));
        }
    }
    reply(encode(results));
}

void HelperService::reclaimTrashItems(const std::vector<std::string>& names, DataReply reply) {
    if (auto refusal = prologueRefusal(names.size(), CVTrashGuard::maxBatchCount, "Too many items in one request."))
        return reply(encode(refuseAll(names, *refusal)));
    // Reclaiming never reads the force flag, so the value passed here has no effect.
    reply(encode(handleTrashItems(names, TrashItemAction::reclaim, false)));
}

void HelperService::deleteTrashItems(const std::vector<std::string>& names, bool force, DataReply reply) {
    if (auto refusal = prologueRefusal(names.size(), CVTrashGuard::maxBatchCount, "Too many items in one request."))
        return reply(encode(refuseAll(names, *refusal)));
    reply(encode(handleTrashItems(names, TrashItemAction::deletion, force)));
}

// Skips the shared check and never reads the peer, so it answers even without a connection or for
// a root caller.
void HelperService::helperVersion(StringReply reply) { reply(std::string(cvHelperVersion)); }

// Both callers must have passed the shared check first, since the peer is dereferenced here
// unchecked.
std::vector<CVMoveResult> HelperService::handleTrashItems(const std::vector<std::string>& names,
                                                          TrashItemAction action, bool force) const {
    const bool reclaim = action == TrashItemAction::reclaim;
    std::vector<CVMoveResult> results;
    for (const auto& name : names) {
        if (auto reason = CVTrashGuard::staticNameRejectionReason(name)) {
            results.push_back(CVMoveResult::failure(name, *reason));
            continue;
        }
        // Unlike the fact gathering for bundles, a failure here brings its own message, which
        // becomes the item's error.
        const auto facts = gatherTrashFacts(name, connection_->uid, connection_->gid);
        if (!facts) {
            results.push_back(CVMoveResult::failure(name, facts.error().message));
            continue;
        }
        const auto reason = reclaim ? CVTrashGuard::reclaimRejectionReason(facts.value())
                                    : CVTrashGuard::deleteRejectionReason(facts.value());
        if (reason) {
            results.push_back(CVMoveResult::failure(name, *reason));
            continue;
        }
        if (reclaim) {
            results.push_back(resultOf(
                name, PrivilegedTrashExecutor::reclaimTrashItemToCaller(name, connection_->uid, connection_->gid),
                [&](const std::string& trashed) { return CVMoveResult::success(name, trashed); }));
        } else {
            // Built by hand because a deleted item has no new path to hand to the success helper
            // used for reclaiming.
            results.push_back(resultOf(
                name, PrivilegedTrashExecutor::deleteTrashItem(name, connection_->uid, connection_->gid, force),
                [&](Done) { return CVMoveResult{name, std::nullopt, true, std::nullopt}; }));
        }
    }
    return results;
}

}  // namespace corvanta
