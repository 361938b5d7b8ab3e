#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/records/DiskIdentity.h"
#include "kit/records/FindingConfidence.h"
#include "kit/records/FindingKind.h"
#include "kit/records/MatchEvidence.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/FileURL.h"
#include "platform/foundation/Json.h"

namespace corvanta {

// One item on disk (or one registration) believed to belong to an application.
struct FileFinding {
    std::string id{};  // upper-case UUID, new for each finding
    FileURL url{};
    FindingKind kind = FindingKind::other;
    FindingConfidence confidence = FindingConfidence::review;
    std::int64_t score = 0;  // capped summed evidence weight, 0...100
    std::vector<MatchEvidence> evidence{};
    std::optional<std::int64_t> byteCount{};
    std::optional<Date> modifiedAt{};
    bool isProtectedLocation = false;  // never selectable
    std::optional<std::string> displayName{};
    // Which object the finding meant when it was made; a removal refuses it when this changed.
    std::optional<DiskIdentity> diskIdentity{};

    // An empty finding, to be filled by decoding.
    FileFinding() = default;
    // Makes a finding; when `diskIdentity` is absent it pins the item's current identity, so every
    // finding the analysis builds names the object that existed then.
    FileFinding(std::string id, FileURL url, FindingKind kind, FindingConfidence confidence, std::int64_t score,
                std::vector<MatchEvidence> evidence, std::optional<std::int64_t> byteCount,
                std::optional<Date> modifiedAt, bool isProtectedLocation, std::optional<std::string> displayName,
                std::optional<DiskIdentity> diskIdentity);

    // The last path component of `url` (never `displayName`).
    std::string name() const;
    bool requiresAdministrator() const;
    bool isManuallySelectable() const;
    bool isSelectable() const;

    friend bool operator==(const FileFinding&, const FileFinding&) = default;
};

void to_json(Json& json, const FileFinding& finding);
// Keeps a missing "diskIdentity" absent: decoding never takes a fresh identity.
void from_json(const Json& json, FileFinding& finding);

}  // namespace corvanta

template <>
struct std::hash<corvanta::FileFinding> {
    std::size_t operator()(const corvanta::FileFinding& finding) const noexcept;
};
