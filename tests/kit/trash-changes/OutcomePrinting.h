/*
 * Gives GoogleTest a readable line for an outcome; the function is found through the namespace of
 * ItemOutcome and must stay in it.
 */
#pragma once

#include <ostream>

#include "kit/trash-changes/ItemOutcome.h"

namespace corvanta {

// Readable test failures for outcomes.
inline void PrintTo(const ItemOutcome& outcome, std::ostream* out) {
    // Indexed by the number of the kind, so the order must match ItemOutcome::Kind.
    static const char* const kinds[] = {"deleted", "wouldDelete", "alreadyGone", "blocked", "skippedUnsafe", "failed"};
    *out << kinds[static_cast<int>(outcome.kind)] << "(" << outcome.path << ", bytes " << outcome.bytes << ", blocker "
         << static_cast<int>(outcome.blocker.kind) << ", skip " << static_cast<int>(outcome.skip) << ", errno "
         << outcome.errorNumber << ", note \"" << outcome.note << "\")";
}

}  // namespace corvanta
