#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "kit/records/DiskIdentity.h"
#include "kit/records/FileFinding.h"
#include "kit/records/TrashOperation.h"
#include "platform/foundation/FileURL.h"

namespace corvanta {

// Holds back every finding whose file-system object is no longer the one that was analysed.
namespace ChangedSinceAnalysis {

struct Partition {
    std::vector<FileFinding> unchanged{};   // may go ahead, unchanged copies in input order
    std::vector<TrashOperation> refused{};  // one failed operation per held-back finding, in input order
};

using IdentityReader = std::function<std::optional<DiskIdentity>(const FileURL&)>;

inline constexpr const char* noLongerThereSentence = "It was no longer there when removal ran.";
inline constexpr const char* changedSentence =
    "It changed after it was analyzed, so it was left where it is. Analyze again to review it.";

// A finding without a pinned identity is never refused; one whose item cannot be examined is
// refused as missing; one whose identity differs is refused as changed.
Partition partition(const std::vector<FileFinding>& findings,
                    const IdentityReader& currentIdentity = &DiskIdentity::current);

}  // namespace ChangedSinceAnalysis
}  // namespace corvanta
