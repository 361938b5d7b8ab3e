// A generated uninstall record of 300 findings, as the history benchmarks fill their files with.
#pragma once

#include <string>

#include "kit/records/UninstallRecord.h"
#include "platform/foundation/Uuid.h"

namespace corvanta {

constexpr int generatedFindingsPerRecord = 300;

// The index only changes the name and bundle identifier: 7 gives "Tool 7" and "com.example.tool7".
// The findings have the same paths in every record, while the identifiers and times are made anew
// on each call, so two calls with one index still differ.
inline UninstallRecord generatedRecord(int index) {
    const AppIdentity identity{.name = "Tool " + std::to_string(index), .bundleIdentifier = "com.example.tool" + std::to_string(index)};
    AnalysisSnapshot snapshot{.id = makeUuidString(),
                              .createdAt = std::chrono::system_clock::now(),
                              .appURL = FileURL::directory("/Applications/Tool.app"),
                              .identity = identity,
                              .isApplicationRunning = false,
                              .findings = {}};
    // The paths run from "item 0" to "item 299". They are text only: no file is created, and the
    // sizes add up to 300 × 4096 = 1,228,800 bytes.
    for (int i = 0; i < generatedFindingsPerRecord; ++i) {
        FileFinding finding;
        finding.id = makeUuidString();
        finding.url = FileURL::file("/Users/me/Library/Application Support/com.example.tool/item " + std::to_string(i));
        finding.score = 80;
        // The score above is set directly, not summed from this evidence.
        finding.evidence = {MatchEvidence{makeUuidString(), EvidenceKind::location, "The name matches the bundle identifier.", 40}};
        finding.byteCount = 4096;
        snapshot.findings.push_back(std::move(finding));
    }
    // The snapshot is moved in, as it isn't needed again; the identity is copied, once here and
    // once into the snapshot.
    return UninstallRecord{.id = makeUuidString(),
                           .createdAt = std::chrono::system_clock::now(),
                           .identity = identity,
                           .preRemovalSnapshot = std::move(snapshot),
                           .operations = {},
                           .postRemovalSnapshot = std::nullopt,
                           .backgroundServiceOperations = std::vector<BackgroundServiceOperation>{},
                           .followUpSnapshot = std::nullopt};
}

}  // namespace corvanta
