/*
 * Sorts through a permutation of indices: each finding gets a key of group rank and composed path,
 * the indices are sorted by those keys, and the findings are moved out in the resulting order. The
 * keys are computed once, so no comparison has to normalize a path again.
 */
#include "kit/removal/RemovalPlan.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "platform/text/UnicodeText.h"

namespace corvanta::RemovalPlan {
namespace {

int rank(FindingKind kind) {
    switch (kind) {
        case FindingKind::launchAgent:
        case FindingKind::launchDaemon:
        case FindingKind::helper:
            return 0;
        case FindingKind::application:
            return 2;
        default:
            return 1;
    }
}

struct SortKey {
    int rank;
    std::string composedPath;  // UTF-8 byte order is Unicode scalar order
};

}  // namespace

std::vector<FileFinding> ordered(std::vector<FileFinding> findings) {
    std::vector<SortKey> keys;
    keys.reserve(findings.size());
    for (const FileFinding& finding : findings) keys.push_back({rank(finding.kind), text::nfc(finding.url.path)});

    std::vector<std::size_t> order(findings.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // For an application at index 0 and a helper at index 1 the ranks are 2 and 0, so the order
    // becomes 1, 0 whatever their paths are.
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) {
        if (keys[a].rank != keys[b].rank) return keys[a].rank < keys[b].rank;
        return keys[a].composedPath < keys[b].composedPath;
    });

    std::vector<FileFinding> result;
    result.reserve(findings.size());
    for (const std::size_t index : order) result.push_back(std::move(findings[index]));
    return result;
}

}  // namespace corvanta::RemovalPlan
