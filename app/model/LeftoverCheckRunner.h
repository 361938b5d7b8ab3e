#pragma once

namespace corvanta {

// The weekly leftover check's one run.
struct LeftoverCheckRunner {
    // How a run ended.
    struct Result {
        enum class Kind { notified, disabled, busy, notDue, notificationsOff, nothingNew, postFailed };

        Kind kind = Kind::disabled;
        int newFindingCount = 0;  // only for notified: the new possible orphans announced

        static Result notified(int count) { return {Kind::notified, count}; }

        friend bool operator==(const Result&, const Result&) = default;
    };
};

}  // namespace corvanta
