#pragma once

#include <optional>
#include <string>

namespace corvanta {

enum class RestoreStrategy {
    rename,            // one exclusive rename on the same volume
    copyVerifyRemove,  // copy, verify, rename into place, then delete the source
};

// Why a put back was refused before anything was touched.
enum class RestoreRejection {
    sourceNotInTrash,
    destinationUntrusted,
    restoreIntoTrash,
    destParentMissing,
    destParentNotDir,
    destParentSymlink,
    destNotWritable,
    noFreeName,
};

// The result of putting one item back. The other fields belong to the case that uses them and keep
// their defaults otherwise.
struct RestoreOutcome {
    enum class Kind {
        restored,            // to, strategy, originalName: the item is back
        rejected,            // rejection: nothing was touched
        copyFailed,          // note: the copy or its check failed; the partial copy is gone, the source untouched
        sourceRemoveFailed,  // to, originalName: the item is back, but a copy remains in the Trash
        failed,              // note: an unexpected error; the note names the step
        sourceGone,          // the item was no longer in the Trash
        destTaken,           // the destination name was taken between the check and the move
    };

    Kind kind = Kind::failed;
    std::string to;
    // The name it had before it went to the Trash, which may have named it differently.
    std::string originalName;
    RestoreStrategy strategy = RestoreStrategy::rename;
    RestoreRejection rejection = RestoreRejection::sourceNotInTrash;
    std::string note;

    static RestoreOutcome restored(std::string to, RestoreStrategy strategy, std::string originalName) {
        RestoreOutcome outcome = of(Kind::restored);
        outcome.to = std::move(to);
        outcome.strategy = strategy;
        outcome.originalName = std::move(originalName);
        return outcome;
    }
    static RestoreOutcome rejected(RestoreRejection rejection) {
        RestoreOutcome outcome = of(Kind::rejected);
        outcome.rejection = rejection;
        return outcome;
    }
    static RestoreOutcome copyFailed(std::string note) {
        RestoreOutcome outcome = of(Kind::copyFailed);
        outcome.note = std::move(note);
        return outcome;
    }
    static RestoreOutcome sourceRemoveFailed(std::string to, std::string originalName) {
        RestoreOutcome outcome = of(Kind::sourceRemoveFailed);
        outcome.to = std::move(to);
        outcome.originalName = std::move(originalName);
        return outcome;
    }
    static RestoreOutcome failed(std::string note) {
        RestoreOutcome outcome = of(Kind::failed);
        outcome.note = std::move(note);
        return outcome;
    }
    static RestoreOutcome sourceGone() { return of(Kind::sourceGone); }
    static RestoreOutcome destTaken() { return of(Kind::destTaken); }

    // Where the item now stands at its original place: `to` for restored and sourceRemoveFailed.
    std::optional<std::string> restoredPath() const {
        if (kind == Kind::restored || kind == Kind::sourceRemoveFailed) return to;
        return std::nullopt;
    }

    friend bool operator==(const RestoreOutcome&, const RestoreOutcome&) = default;

private:
    static RestoreOutcome of(Kind kind) {
        RestoreOutcome outcome;
        outcome.kind = kind;
        return outcome;
    }
};

}  // namespace corvanta
