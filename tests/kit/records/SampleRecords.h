/*
 * Builds fixed sample records for tests, nested from a finding to a snapshot to a history entry.
 * The finding goes into the snapshot, and the history entry holds three snapshots that differ in
 * their id alone. Nothing is read from a clock or the disk, so two calls with the same arguments
 * give equal values.
 */
#pragma once

#include <chrono>
#include <string>

#include "kit/records/AnalysisSnapshot.h"
#include "kit/records/FileFinding.h"
#include "kit/records/UninstallRecord.h"

namespace corvanta::testing {

// The count is wrapped in seconds before it reaches Date, so callers pass whole seconds.
inline Date sampleDate(std::int64_t secondsSinceEpoch) {
    return Date(std::chrono::seconds{secondsSinceEpoch});
}

// A finding with every optional member present, made without touching the disk.
inline FileFinding fullFinding(std::string id, std::string path) {
    // The device and file number are the largest values of 32 and 64 unsigned bits, so code that
    // narrows them, or takes them through a signed or floating type, changes them.
    return FileFinding(std::move(id), FileURL::directory(std::move(path)), FindingKind::launchAgent,
                       FindingConfidence::probablyLeftover, 85,
                       {MatchEvidence{"0F5B8A52-6A4C-4B0B-9D55-0E4E1C9B2A11", EvidenceKind::bundleIdentifier,
                                      "The name contains the bundle identifier.", 60},
                        MatchEvidence{"2C7D1E40-3B7A-4E0D-8E8F-6D2A9C1B0F22", EvidenceKind::requiresAdministrator,
                                      "Moving it needs an administrator.", 0}},
                       4096, sampleDate(1714564800), false, "Sample Agent",
                       DiskIdentity{.device = 4294967295u, .fileNumber = 18446744073709551615u, .fileType = 0x4000});
}

inline AnalysisSnapshot fullSnapshot(std::string id) {
    // The path holds a space, a non-ASCII letter and a percent sign, all of which URL encoding
    // must escape. The application groups are a list that is present but empty, not an absent one.
    return AnalysisSnapshot{
        .id = std::move(id),
        .createdAt = sampleDate(1714564800),
        .appURL = FileURL::directory("/Applications/Sample App ü%.app"),
        .identity = AppIdentity{.name = "Sample App",
                                .bundleIdentifier = "com.example.sample",
                                .signingIdentifier = "com.example.sample",
                                .teamIdentifier = "ABCDE12345",
                                .packageReceipts = {"com.example.sample.pkg"},
                                .backgroundServiceIdentifiers = std::vector<std::string>{"com.example.sample.agent"},
                                .applicationGroups = std::vector<std::string>{}},
        .isApplicationRunning = true,
        .findings = {fullFinding("A1B2C3D4-0000-4000-8000-000000000001",
                                 "/Users/me/Library/LaunchAgents/com.example.sample.agent.plist")},
    };
}

// A history entry in which every optional member, at every depth, is present.
inline UninstallRecord fullRecord() {
    // The entry is dated 1714568400 - 1714564800 = 3600 seconds, one hour, after its snapshots.
    // Its identity comes from a snapshot built with the pre-removal id, so the two agree. The
    // failed operation carries a trashed URL beside its error so that no optional is empty; it is
    // no model of a real outcome.
    return UninstallRecord{
        .id = "D9E8F7A6-B5C4-4D3E-A2F1-0123456789AB",
        .createdAt = sampleDate(1714568400),
        .identity = fullSnapshot("11111111-2222-4333-8444-555555555555").identity,
        .preRemovalSnapshot = fullSnapshot("11111111-2222-4333-8444-555555555555"),
        .operations = {TrashOperation{.id = "66666666-7777-4888-9999-AAAAAAAAAAAA",
                                      .originalURL = FileURL::directory("/Applications/Sample App.app"),
                                      .trashedURL = FileURL::directory("/Users/me/.Trash/Sample App 2.app"),
                                      .succeeded = false,
                                      .errorDescription = "It could not be moved.",
                                      .failureReason = RemovalFailureReason::needsAdministrator}},
        .postRemovalSnapshot = fullSnapshot("BBBBBBBB-CCCC-4DDD-8EEE-FFFFFFFFFFFF"),
        .backgroundServiceOperations =
            std::vector<BackgroundServiceOperation>{{.id = "12345678-9ABC-4DEF-8123-456789ABCDEF",
                                                     .serviceIdentifier = "com.example.sample.agent",
                                                     .wasRegistered = true,
                                                     .paused = false,
                                                     .errorDescription = "Stopping it failed."}},
        .followUpSnapshot = fullSnapshot("FEDCBA98-7654-4321-8FED-CBA987654321"),
    };
}

}  // namespace corvanta::testing
