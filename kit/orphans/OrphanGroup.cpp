/*
 * Turns a group of leftovers into an analysis snapshot, taking the display name from the group key
 * and the running flag from the findings' confidence.
 */
#include "kit/orphans/OrphanGroup.h"

#include <algorithm>
#include <chrono>

#include "platform/foundation/Uuid.h"

namespace corvanta {
namespace {

// The last non-empty piece between dots, or the whole key when there is none.
std::string groupName(const std::string& key) {
    // Trailing dots are skipped first, so "com.acme.Tool." gives "Tool"; an empty key or one made
    // only of dots comes back as it is.
    const auto end = key.find_last_not_of('.');
    if (end == std::string::npos) return key;
    const auto dot = key.rfind('.', end);
    const auto start = dot == std::string::npos ? 0 : dot + 1;
    return key.substr(start, end + 1 - start);
}

}  // namespace

AnalysisSnapshot OrphanGroup::snapshot() const {
    // No process is looked up here: one in-use finding is enough, and an empty group counts as not
    // running.
    const bool running = std::any_of(findings.begin(), findings.end(), [](const FileFinding& finding) {
        return finding.confidence == FindingConfidence::inUse;
    });
    return AnalysisSnapshot{
        .id = makeUuidString(),
        .createdAt = std::chrono::system_clock::now(),
        .appURL = FileURL::file("/Applications/.Corvanta-Missing-" + suspectedBundleIdentifier + ".app"),
        .identity = AppIdentity{.name = groupName(suspectedBundleIdentifier),
                                .bundleIdentifier = suspectedBundleIdentifier},
        .isApplicationRunning = running,
        .findings = findings,
    };
}

}  // namespace corvanta
