#pragma once

#include "kit/records/AnalysisSnapshot.h"
#include "kit/records/FileFinding.h"
#include "kit/records/InstalledApplication.h"

#include <cstddef>
#include <optional>
#include <string>

namespace corvanta::testing {

// A finding made without touching the disk: no disk identity, no evidence unless added.
struct FindingSpec {
    std::string path{};
    FindingKind kind = FindingKind::other;
    FindingConfidence confidence = FindingConfidence::review;
    std::optional<std::int64_t> byteCount{};
    bool isProtectedLocation = false;
    std::optional<std::string> displayName{};
    bool requiresAdministrator = false;
    std::int64_t score = 50;
};
FileFinding makeFinding(const FindingSpec& spec);

// One application's analysis with every tier, a protected item, a root-owned bundle, a background item,
// a registration, a launch agent and an item without size; the application is running when asked.
AnalysisSnapshot detailFixtureSnapshot(bool isApplicationRunning);
// The same analysis made for `app`: its name, identifiers and bundle in the identity and the findings.
AnalysisSnapshot detailFixtureSnapshot(const InstalledApplication& app);
// `count` findings spread over every kind and tier, with varied names, sizes and dates.
AnalysisSnapshot largeFindingsSnapshot(std::size_t count);

}  // namespace corvanta::testing
