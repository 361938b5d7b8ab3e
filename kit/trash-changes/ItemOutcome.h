#pragma once

#include <cstdint>
#include <string>

namespace corvanta {

// Why an item was left alone as unsafe to delete.
enum class SkipReason {
    unresolvable,             // no resolved path
    rootItself,               // the item is a Trash folder itself
    outsideTrash,             // not inside any Trash folder, or a name that is no item
    duplicateInPlan,          // the same resolved path came earlier
    notInTrashAfterRealpath,  // its real folder is not in a Trash, or it is on another device than its folder
};

// Why an item that was safe to try could not be deleted.
struct BlockerKind {
    enum class Kind { runningApp, userLocked, systemImmutable, busy, permission };

    Kind kind = Kind::permission;
    std::string bundleId;  // only for runningApp

    static BlockerKind runningApp(std::string bundleId) { return {Kind::runningApp, std::move(bundleId)}; }
    static BlockerKind userLocked() { return {Kind::userLocked, {}}; }
    static BlockerKind systemImmutable() { return {Kind::systemImmutable, {}}; }
    static BlockerKind busy() { return {Kind::busy, {}}; }
    static BlockerKind permission() { return {Kind::permission, {}}; }

    friend bool operator==(const BlockerKind&, const BlockerKind&) = default;
};

// The result of deleting (or judging) one item. Every case names the item's path; the other fields
// belong to the case that uses them and keep their defaults otherwise.
struct ItemOutcome {
    enum class Kind { deleted, wouldDelete, alreadyGone, blocked, skippedUnsafe, failed };

    Kind kind = Kind::failed;
    std::string path;
    std::int64_t bytes = 0;                          // deleted, wouldDelete: what it freed as far as known
    BlockerKind blocker;                             // blocked
    SkipReason skip = SkipReason::unresolvable;      // skippedUnsafe
    std::int32_t errorNumber = 0;                    // failed: the system error, 0 when none applies
    std::string note;                                // failed: the step, or a sentence for the user

    static ItemOutcome deleted(std::string path, std::int64_t bytes) {
        ItemOutcome outcome = of(Kind::deleted, std::move(path));
        outcome.bytes = bytes;
        return outcome;
    }
    static ItemOutcome wouldDelete(std::string path, std::int64_t bytes) {
        ItemOutcome outcome = of(Kind::wouldDelete, std::move(path));
        outcome.bytes = bytes;
        return outcome;
    }
    static ItemOutcome alreadyGone(std::string path) { return of(Kind::alreadyGone, std::move(path)); }
    static ItemOutcome blocked(std::string path, BlockerKind blocker) {
        ItemOutcome outcome = of(Kind::blocked, std::move(path));
        outcome.blocker = std::move(blocker);
        return outcome;
    }
    static ItemOutcome skippedUnsafe(std::string path, SkipReason skip) {
        ItemOutcome outcome = of(Kind::skippedUnsafe, std::move(path));
        outcome.skip = skip;
        return outcome;
    }
    static ItemOutcome failed(std::string path, std::int32_t errorNumber, std::string note) {
        ItemOutcome outcome = of(Kind::failed, std::move(path));
        outcome.errorNumber = errorNumber;
        outcome.note = std::move(note);
        return outcome;
    }

    friend bool operator==(const ItemOutcome&, const ItemOutcome&) = default;

private:
    static ItemOutcome of(Kind kind, std::string path) {
        ItemOutcome outcome;
        outcome.kind = kind;
        outcome.path = std::move(path);
        return outcome;
    }
};

}  // namespace corvanta
