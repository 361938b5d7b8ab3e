/*
 * Builds analysis snapshots in memory from literal values. `makeFinding` turns a spec into a
 * finding, and the snapshot builders call it for each of their findings. The snapshot for a given
 * application is the fixed Editor snapshot with its paths and names rewritten, and the large one
 * keeps Editor's identity but replaces the findings with computed ones.
 */
#include "testing/FindingsFixture.h"

#include <cctype>
#include <chrono>

namespace corvanta::testing {
namespace {

// Pads the number to twelve digits, so 7 gives "00000000-0000-4000-8000-000000000007". The buffer
// holds this 36-character form; a number of more than 15 digits would be cut off.
std::string fixtureID(std::size_t number) {
    char text[40];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012zu", number);
    return text;
}

}  // namespace

FileFinding makeFinding(const FindingSpec& spec) {
    FileFinding finding;
    // Counts for the life of the process, so each finding gets a new identifier, even one made
    // twice from the same spec. Identifiers therefore depend on what was built earlier, and tests
    // should not expect fixed ones.
    static std::size_t made = 0;
    finding.id = fixtureID(++made);
    finding.url = FileURL::file(spec.path);
    finding.kind = spec.kind;
    finding.confidence = spec.confidence;
    finding.score = spec.score;
    finding.byteCount = spec.byteCount;
    finding.isProtectedLocation = spec.isProtectedLocation;
    finding.displayName = spec.displayName;
    // Evidence identifiers are the finding's number plus an offset: finding 3 gets 1000003 here
    // and 2000003 for the administrator entry. The ranges stay apart for the first million
    // findings.
    finding.evidence.push_back({fixtureID(1'000'000 + made), EvidenceKind::bundleIdentifier,
                                "The path contains the bundle identifier.", 40});
    if (spec.requiresAdministrator)
        finding.evidence.push_back({fixtureID(2'000'000 + made), EvidenceKind::requiresAdministrator,
                                    "The item is owned by root; moving it needs an administrator.", 0});
    return finding;
}

AnalysisSnapshot detailFixtureSnapshot(bool isApplicationRunning) {
    const std::string home = "/Users/me/Library/";
    AnalysisSnapshot snapshot;
    snapshot.id = "5A5A5A5A-0000-4000-8000-000000000001";
    snapshot.createdAt = Date(std::chrono::seconds{1714564800});
    snapshot.appURL = FileURL::directory("/Applications/Editor.app");
    snapshot.identity = AppIdentity{.name = "Editor",
                                    .bundleIdentifier = "com.example.editor",
                                    .signingIdentifier = "com.example.editor",
                                    .teamIdentifier = "ABCDE12345",
                                    .packageReceipts = {"com.example.editor.pkg"},
                                    .backgroundServiceIdentifiers = std::vector<std::string>{"com.example.editor.agent"},
                                    .applicationGroups = std::nullopt};
    snapshot.isApplicationRunning = isApplicationRunning;
    snapshot.findings = {
        makeFinding({.path = "/Applications/Editor.app", .kind = FindingKind::application,
                     .confidence = FindingConfidence::safeToRemove, .byteCount = 52'400'000,
                     .displayName = "Editor", .requiresAdministrator = true, .score = 95}),
        makeFinding({.path = home + "Caches/com.example.editor", .kind = FindingKind::cache,
                     .confidence = FindingConfidence::safeToRemove, .byteCount = 2'048, .score = 90}),
        makeFinding({.path = home + "Preferences/com.example.editor.plist", .kind = FindingKind::preference,
                     .confidence = FindingConfidence::safeToRemove, .byteCount = 4'096, .score = 85}),
        makeFinding({.path = home + "Application Support/Editor", .kind = FindingKind::applicationSupport,
                     .confidence = FindingConfidence::probablyLeftover, .byteCount = 1'200'000, .score = 70}),
        makeFinding({.path = home + "Logs/Editor", .kind = FindingKind::log, .confidence = FindingConfidence::review,
                     .score = 40}),
        makeFinding({.path = home + "LaunchAgents/com.example.editor.agent.plist",
                     .kind = FindingKind::launchAgent, .confidence = FindingConfidence::inUse, .byteCount = 612,
                     .score = 80}),
        makeFinding({.path = home + "LaunchAgents/com.example.editor.updater.plist",
                     .kind = FindingKind::backgroundItem, .confidence = FindingConfidence::review, .byteCount = 540,
                     .displayName = "Editor Updater", .score = 45}),
        makeFinding({.path = "/private/var/db/com.apple.backgroundtaskmanagement/BackgroundItems-v9.btm",
                     .kind = FindingKind::backgroundRegistration, .confidence = FindingConfidence::review,
                     .displayName = "Editor Login Item", .score = 30}),
        makeFinding({.path = "/Library/Extensions/EditorDriver.kext", .kind = FindingKind::systemExtension,
                     .confidence = FindingConfidence::review, .byteCount = 300'000, .isProtectedLocation = true,
                     .score = 60}),
    };
    return snapshot;
}

// Rewrites the Editor snapshot as text instead of building a second list, so a finding added to
// the fixed snapshot shows up here too, provided it uses the same Editor names.
AnalysisSnapshot detailFixtureSnapshot(const InstalledApplication& app) {
    AnalysisSnapshot snapshot = detailFixtureSnapshot(false);
    const auto& identifier = app.bundleIdentifier;
    std::string bundlePath = app.url.path;
    // A directory URL may end in a slash, which would otherwise stay at the end of the rewritten
    // bundle path. The root "/" is left as it is.
    if (bundlePath.size() > 1 && bundlePath.back() == '/') bundlePath.pop_back();
    // Without a bundle identifier, files carry the name: "Drafts Folder" gives "draftsfolder".
    std::string fileStem;
    for (const char c : app.name)
        if (c != ' ') fileStem += char(std::tolower(static_cast<unsigned char>(c)));
    const auto renamed = [&](std::string text) {
        const auto replace = [&text](const std::string& from, const std::string& to) {
            // The search resumes after the inserted text. With an application called "Editor Pro",
            // searching from the same place again would find "Editor" in the replacement and never
            // end.
            for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
                text.replace(at, from.size(), to);
        };
        // The whole bundle path goes first. Replacing "Editor" before it would already have
        // changed "/Applications/Editor.app", and an application stored in another folder would
        // keep the wrong path.
        replace("/Applications/Editor.app", bundlePath);
        replace("com.example.editor", identifier.value_or(fileStem));
        // Paths inside the bundle are final after the first replacement. Other texts get the name:
        // "Logs/Editor" becomes "Logs/Drafts Folder" for an application of that name.
        if (!text.starts_with(bundlePath)) replace("Editor", app.name);
        return text;
    };
    snapshot.appURL = app.url;
    AppIdentity& identity = snapshot.identity;
    identity.name = app.name;
    identity.bundleIdentifier = identifier;
    identity.signingIdentifier = identifier;
    identity.packageReceipts = identifier ? std::vector<std::string>{*identifier + ".pkg"} : std::vector<std::string>{};
    // Unlike the receipts, the service is present without a bundle identifier too: "Drafts Folder"
    // then gives "draftsfolder.agent", matching its launch agent's file name.
    identity.backgroundServiceIdentifiers = std::vector<std::string>{renamed("com.example.editor.agent")};
    for (FileFinding& finding : snapshot.findings) {
        finding.url.path = renamed(finding.url.path);
        if (finding.displayName) finding.displayName = renamed(*finding.displayName);
    }
    return snapshot;
}

AnalysisSnapshot largeFindingsSnapshot(std::size_t count) {
    AnalysisSnapshot snapshot = detailFixtureSnapshot(false);
    snapshot.findings.clear();
    snapshot.findings.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        // The kind changes with each finding and the confidence after every 20, so the 80 pairs
        // come up once in each run of 80. Index 45 gives kind 5 and confidence 2.
        const auto kind = static_cast<FindingKind>(index % 20);
        const auto confidence = static_cast<FindingConfidence>((index / 20) % 4);
        // All values follow from the index, so they repeat from run to run. Index 45 gives "Group
        // 8/item-56346.data", 4712805 bytes and score 82; index 0 has no size and is protected. As
        // 7919 and 100'003 share no factor, item numbers are scattered but do not repeat within
        // the first 100'003 findings.
        FileFinding finding = makeFinding({.path = "/Users/me/Library/Group " + std::to_string(index % 37) +
                                                   "/item-" + std::to_string((index * 7919) % 100'003) + ".data",
                                           .kind = kind,
                                           .confidence = confidence,
                                           .byteCount = index % 11 == 0 ? std::nullopt
                                                                        : std::optional<std::int64_t>((index * 104'729) % 90'000'000),
                                           .isProtectedLocation = index % 97 == 0,
                                           .score = std::int64_t((index * 31) % 101)});
        finding.modifiedAt = Date(std::chrono::seconds{1'600'000'000 + std::int64_t((index * 86'413) % 90'000'000)});
        snapshot.findings.push_back(std::move(finding));
    }
    return snapshot;
}

}  // namespace corvanta::testing
