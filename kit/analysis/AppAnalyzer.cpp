/*
 * Finds the files that belong to one application and gathers them, scored, into a snapshot. The
 * first analyze builds the application's identity from its signature, embedded components and
 * receipts, prepares the other installed applications as peers and calls the second. That one
 * walks the search locations, lets the prefilter drop hopeless items, evaluates the rest, adds the
 * bundle itself and its receipts, and then merges, sorts and thins out the list. The check for a
 * running process goes on beside the walk and must be finished before the evaluation, which needs
 * its answer.
 */
#include "kit/analysis/AppAnalyzer.h"

#include <algorithm>
#include <future>
#include <map>

#include "kit/matching/AnalysisEvidence.h"
#include "kit/analysis/AnalysisPrefilter.h"
#include "kit/common/CommandRunner.h"
#include "kit/analysis/EvaluationThresholds.h"
#include "kit/records/ItemResourceValues.h"
#include "kit/analysis/RemovalPermission.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Uuid.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {
namespace {

using analysis::makeEvidence;

// Bounds how many receipts the application's finding quotes. They carry 0 points, so leaving some
// out does not change a score.
constexpr std::size_t citedReceiptLimit = 3;

// The trailing slash keeps out names that merely begin alike, such as "/SystemData"; "/System"
// itself does not match either.
bool isUnderSystem(const FileURL& url) { return url.path.starts_with("/System/"); }

// Keeps, for each standardised URL, the first finding with the highest score, in first-seen order.
std::vector<FileFinding> merged(std::vector<FileFinding> findings) {
    std::vector<FileFinding> kept;
    std::map<std::string, std::size_t> indexByPath;
    for (auto& finding : findings) {
        // Taken before the finding is moved from below.
        const std::string path = paths::standardized(finding.url.path);
        // kept.size() is the index a new finding is about to get; for a known path the map stays
        // as it is. With A scoring 40, B 20 and A again 60, the third replaces kept[0], so the
        // result is A with 60, then B. An equal score keeps the earlier finding.
        const auto [position, inserted] = indexByPath.try_emplace(path, kept.size());
        if (inserted) kept.push_back(std::move(finding));
        else if (finding.score > kept[position->second].score) kept[position->second] = std::move(finding);
    }
    return kept;
}

// Tiers follow the numeric order of FindingConfidence, lowest first, and within a tier the highest
// score leads. The path settles ties, so the order does not depend on the order in which the
// locations were walked.
void sortByTierScoreAndPath(std::vector<FileFinding>& findings) {
    std::stable_sort(findings.begin(), findings.end(), [](const FileFinding& a, const FileFinding& b) {
        if (a.confidence != b.confidence) return static_cast<int>(a.confidence) < static_cast<int>(b.confidence);
        if (a.score != b.score) return a.score > b.score;
        return a.url.path < b.url.path;
    });
}

// Drops every finding that lies inside the folder of another finding (whole path components).
std::vector<FileFinding> withoutNested(std::vector<FileFinding> findings) {
    std::vector<std::string> folders;
    folders.reserve(findings.size());
    for (const auto& finding : findings) folders.push_back(paths::standardized(finding.url.path));
    // A second, sorted copy serves the binary search, while `folders` stays in step with
    // `findings` by index.
    std::vector<std::string> sortedFolders = folders;
    std::sort(sortedFolders.begin(), sortedFolders.end());

    // For "/a/b/c" this looks up "/a/b" and then "/a", and stops at the leading slash. Cutting at
    // slashes means "/a/bc" is not taken to lie inside "/a/b", and the path itself is not looked
    // up, so a finding does not hide itself.
    const auto isNested = [&](const std::string& path) {
        // Each proper ancestor of the path is looked up among the finding paths.
        for (std::size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0;
             slash = path.rfind('/', slash - 1)) {
            if (std::binary_search(sortedFolders.begin(), sortedFolders.end(), path.substr(0, slash))) return true;
        }
        return false;
    };
    std::vector<FileFinding> kept;
    for (std::size_t index = 0; index < findings.size(); ++index) {
        // Dropped findings still count as ancestors, because the paths are held apart from the
        // findings: of "/a", "/a/b" and "/a/b/c" only "/a" remains.
        if (!isNested(folders[index])) kept.push_back(std::move(findings[index]));
    }
    return kept;
}

}  // namespace

AppAnalyzer::AppAnalyzer() : AppAnalyzer(std::make_shared<CommandRunner>()) {}

// The runner must not be null, since it is dereferenced here. Members are initialised in the order
// the class declares them, so runner_ has to be declared before receiptInspector, which is built
// from it.
AppAnalyzer::AppAnalyzer(std::shared_ptr<const CommandRunning> runner)
    : runner_(std::move(runner)),
      inspect([](const FileURL& url) { return SignatureInspector().inspect(url); }),
      receiptInspector(*runner_),
      pluginDirectories{"Internet Plug-Ins",
                        "PreferencePanes",
                        "QuickLook",
                        "Spotlight",
                        "Services",
                        "Audio/Plug-Ins/Components",
                        "Audio/Plug-Ins/VST",
                        "Audio/Plug-Ins/VST3",
                        "Audio/Plug-Ins/CLAP",
                        "Audio/Plug-Ins/HAL",
                        "CoreMediaIO/Plug-Ins/DAL",
                        "Plug-Ins/FxPlug",
                        "Application Support/Avid/Audio/Plug-Ins",
                        "Audio/MIDI Drivers",
                        "Mail/Bundles",
                        "Screen Savers",
                        "Address Book Plug-Ins",
                        "Widgets",
                        "Automator",
                        "Input Methods",
                        "ColorPickers",
                        "Contextual Menu Items",
                        "PDF Services",
                        "Keyboard Layouts",
                        "Dictionaries",
                        "iTunes/iTunes Plug-ins",
                        "QuickTime"},
      systemExtensionExtensions{"kext", "dext", "systemextension"},
      runningApplications([] { return corvanta::runningApplicationBundles(); }) {}

// Gathers what has to be read from the bundle, then leaves the search to the other overload with
// its default folders.
AnalysisSnapshot AppAnalyzer::analyze(const InstalledApplication& application,
                                      const std::vector<InstalledApplication>& installed) const {
    const SignatureFacts facts = inspect(application.url);
    const EmbeddedComponentInspection components = componentInspector.inspect(application.url);
    AppIdentity identity{application.name,
                         application.bundleIdentifier,
                         facts.signingIdentifier,
                         facts.teamIdentifier,
                         receiptInspector.matchingReceipts(application.bundleIdentifier, application.name),
                         components.identifiers,
                         facts.applicationGroups};
    // The same bundle reached twice is no twin of itself. Both were read from one Info.plist, so
    // only an application with the same bundle identifier can be it.
    const auto applicationItem = resolvedIdentity(application.url.path);
    std::vector<InstalledApplication> others;
    std::copy_if(installed.begin(), installed.end(), std::back_inserter(others),
                 [&](const InstalledApplication& other) {
                     // The cheap comparison comes first; the file system is asked only about
                     // applications that share the bundle identifier.
                     if (other.url == application.url) return false;
                     // When the selected application cannot be resolved, nothing more is left out,
                     // so a real twin stays among the peers. One that cannot be resolved itself
                     // also stays, since an empty result differs from applicationItem.
                     return other.bundleIdentifier != application.bundleIdentifier || !applicationItem ||
                            resolvedIdentity(other.url.path) != applicationItem;
                 });
    return analyze(identity, application.url, components.evidence, signatureEnrichedPeers(identity, others));
}

AnalysisSnapshot AppAnalyzer::analyze(const AppIdentity& identity, const FileURL& appURL,
                                      const std::vector<MatchEvidence>& embeddedEvidence,
                                      const std::vector<AppIdentity>& coInstalled,
                                      const std::optional<FileURL>& homeLibrary,
                                      const std::optional<FileURL>& systemLibrary,
                                      const std::optional<FileURL>& receiptsFolder) const {
    // Each folder that is not given falls back to its usual place: the current user's Library, the
    // system-wide Library and the receipt database.
    const FileURL home = homeLibrary.value_or(FileURL::directory(paths::appendingPathComponent(homeFolder(), "Library")));
    const FileURL system = systemLibrary.value_or(FileURL::directory("/Library"));
    const FileURL receipts = receiptsFolder.value_or(FileURL::directory("/var/db/receipts"));

    // With hundreds of processes the process table costs about as much as walking the search
    // locations, and only the evaluation needs its answer, so it is read beside the walk.
    auto runningCheck = std::async(std::launch::async, [&] { return isRunning(identity, appURL); });
    const auto catalog = SystemExtensionCatalog::load(system.appending("SystemExtensions", true));
    const MatchEngine::PreparedIdentity prepared(identity);
    const std::vector<MatchEngine::PreparedIdentity> peers(coInstalled.begin(), coInstalled.end());
    const AnalysisPrefilter prefilter(identity, appURL, peers);
    const auto locations = searchLocations(home, system);
    // The pointers lead into `locations`, which must therefore stay alive and unchanged until the
    // candidates have been evaluated.
    std::vector<std::pair<const SearchLocation*, FileURL>> candidates;
    for (const auto& location : locations) {
        for (auto& item : contents(location.url, location.maxDepth))
            if (!prefilter.excludes(item, location)) candidates.emplace_back(&location, std::move(item));
    }
    // Waits for the process check and rethrows what it may have thrown. The check refers to
    // `identity` and `appURL` by reference, so it must not outlive this call; if the walk throws
    // first, the future's destructor waits for it.
    const bool running = runningCheck.get();

    std::vector<FileFinding> findings;
    // A bundle that is already gone gets no finding of its own, but its leftovers are still looked
    // for.
    if (pathExists(appURL.path))
        findings.push_back(applicationFinding(identity, appURL, embeddedEvidence, running));
    for (const auto& [location, item] : candidates) {
        if (auto finding = evaluate(item, *location, prepared, appURL, running, peers, catalog))
            findings.push_back(std::move(*finding));
    }
    for (auto& finding : receiptFindings(identity, receipts)) findings.push_back(std::move(finding));

    // Merging comes first, so that a path reached through several locations stands once with its
    // best score. Removing nested findings comes last and keeps the sorted order; it also drops
    // whatever was found inside the application bundle when that is itself a finding.
    findings = merged(std::move(findings));
    sortByTierScoreAndPath(findings);
    findings = withoutNested(std::move(findings));

    // The set removes duplicates between the labels already known from the identity and those read
    // from launch agents, and leaves them sorted.
    std::set<std::string> services;
    for (const auto& label : identity.serviceIdentifiers()) services.insert(label);
    for (const auto& finding : findings) {
        // Labels are read only from launch agents that survived the reduction above and lie
        // outside protected locations.
        if (finding.kind != FindingKind::launchAgent || finding.isProtectedLocation) continue;
        if (auto label = userLaunchServiceIdentifier(finding.url, identity, appURL)) services.insert(std::move(*label));
    }
    // The labels go into a copy, so the evaluation above worked with the identity as it was passed
    // in.
    AppIdentity snapshotIdentity = identity;
    snapshotIdentity.backgroundServiceIdentifiers = std::vector<std::string>(services.begin(), services.end());
    return {makeUuidString(), std::chrono::system_clock::now(), appURL, std::move(snapshotIdentity), running,
            std::move(findings)};
}

// The score is fixed at 100, since the user chose this bundle; the evidence gathered here explains
// the finding and is not added up. Age, for example, contributes a line with points but leaves the
// score at 100.
FileFinding AppAnalyzer::applicationFinding(const AppIdentity& identity, const FileURL& appURL,
                                            const std::vector<MatchEvidence>& embeddedEvidence, bool running) const {
    std::vector<MatchEvidence> evidence{
        makeEvidence(EvidenceKind::selectedApplication, "This is the application bundle you selected.", 100)};
    const std::size_t cited = std::min(identity.packageReceipts.size(), citedReceiptLimit);
    for (std::size_t index = 0; index < cited; ++index)
        evidence.push_back(makeEvidence(EvidenceKind::packageReceipt,
                                        "Installer receipt found: " + identity.packageReceipts[index] + ".", 0));
    for (const auto& reason : embeddedEvidence) evidence.push_back(reason);
    const auto values = ItemResourceValues::read(appURL);
    // Without a readable modification date the age is simply not mentioned.
    if (values.modificationDate) {
        const std::int64_t days = wholeDaysBetween(*values.modificationDate, std::chrono::system_clock::now());
        if (days >= evaluation::ageBonusDays)
            evidence.push_back(makeEvidence(EvidenceKind::modificationAge,
                                            "Not modified for about " + std::to_string(days) +
                                                " days; age is supporting evidence only.",
                                            evaluation::ageBonusPoints));
    }
    if (running)
        evidence.push_back(makeEvidence(EvidenceKind::runningProcess,
                                        "The application is currently running, so removal is blocked.", 0));
    if (RemovalPermission::requiresAdministrator(appURL))
        evidence.push_back(makeEvidence(EvidenceKind::requiresAdministrator,
                                        "macOS needs an administrator to remove this item. It will be moved to the "
                                        "Trash (recoverable) after you approve the administrator prompt.",
                                        0));
    const bool underSystem = isUnderSystem(appURL);
    // Starts from the cautious tier. A running application is inUse wherever it lies; otherwise it
    // rises to safeToRemove only outside /System and if the classifier allows that tier for
    // applications. A bundle under /System that is not running stays probablyLeftover.
    FindingConfidence confidence = FindingConfidence::probablyLeftover;
    if (running) confidence = FindingConfidence::inUse;
    else if (!underSystem && EvidenceClassifier::safeEligibleKinds().contains(FindingKind::application))
        confidence = FindingConfidence::safeToRemove;
    return FileFinding(makeUuidString(), appURL, FindingKind::application, confidence, 100, std::move(evidence),
                       values.byteCount(), values.modificationDate, underSystem, std::nullopt,
                       DiskIdentity::current(appURL));
}

// Gives back one peer for each application, in the same order. Only those that seem to share a
// vendor with the target have their signature read; the rest get the identity already known from
// the installed list, which spares inspecting each bundle.
std::vector<AppIdentity> AppAnalyzer::signatureEnrichedPeers(const AppIdentity& target,
                                                             const std::vector<InstalledApplication>& applications) const {
    const auto prefixes = vendorPrefixes(target.bundleIdentifier, target.signingIdentifier);
    std::vector<AppIdentity> peers;
    peers.reserve(applications.size());
    for (const auto& application : applications) {
        // Without a prefix for the target, or without a bundle identifier for the other
        // application, no vendor can be compared. System applications are not inspected even when
        // their identifier would match.
        const bool looksLikeVendor = !prefixes.empty() && application.bundleIdentifier &&
                                     !application.bundleIdentifier->empty() && !application.isSystemApplication &&
                                     peerSharesVendor(*application.bundleIdentifier, prefixes);
        if (!looksLikeVendor) {
            AppIdentity basic = application.basicIdentity();
            peers.push_back(std::move(basic));
            continue;
        }
        SignatureFacts facts = inspect(application.url);
        // Receipts and embedded components are not looked up for a peer, so those members stay
        // empty.
        AppIdentity peer{application.name, application.bundleIdentifier, facts.signingIdentifier, facts.teamIdentifier,
                         {}, std::nullopt, std::nullopt};
        // Left unset when the signature names no groups, instead of holding an empty list.
        if (!facts.applicationGroups.empty()) peer.applicationGroups = std::move(facts.applicationGroups);
        peers.push_back(std::move(peer));
    }
    return peers;
}

// Takes the first two labels of each identifier: "com.example.app" gives "com.example". An
// identifier with a single label gives nothing, and when both identifiers lead to the same prefix
// the set holds it once.
std::set<std::string> AppAnalyzer::vendorPrefixes(const std::optional<std::string>& bundleIdentifier,
                                                  const std::optional<std::string>& signingIdentifier) {
    std::set<std::string> prefixes;
    for (const auto& identifier : {bundleIdentifier, signingIdentifier}) {
        if (!identifier || identifier->empty()) continue;
        std::vector<std::string> labels;
        const std::string folded = MatchEngine::folded(*identifier);
        std::size_t start = 0;
        // Runs up to and including the end, so that the last label is taken when no dot follows
        // it. An empty label is skipped: "com..example" also gives "com.example".
        while (start <= folded.size()) {
            const std::size_t dot = std::min(folded.find('.', start), folded.size());
            if (dot > start) labels.push_back(folded.substr(start, dot - start));
            start = dot + 1;
        }
        if (labels.size() >= 2) prefixes.insert(labels[0] + "." + labels[1]);
    }
    return prefixes;
}

bool AppAnalyzer::peerSharesVendor(const std::string& bundleIdentifier, const std::set<std::string>& prefixes) {
    // Asked of every installed application: its identifier is folded once, the prefixes are already.
    const std::string identifier = MatchEngine::folded(bundleIdentifier);
    // Asked both ways round, and a match in either direction is enough. With no prefixes the
    // answer is false.
    return std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& prefix) {
        return MatchEngine::foldedIdentifierMatch(identifier, prefix) != MatchEngine::IdentifierMatch::none ||
               MatchEngine::foldedIdentifierMatch(prefix, identifier) != MatchEngine::IdentifierMatch::none;
    });
}

// Compares bundles by standardised path first and by the folder on disk second. The bundle
// identifier is a fallback for processes that name no bundle.
bool AppAnalyzer::isRunning(const AppIdentity& identity, const FileURL& appURL) const {
    const std::string appPath = paths::standardized(appURL.path);
    // The process table names bundles with their links resolved; the bundle may have been reached
    // through a linked folder, so the same folder on disk counts too. The application's own is
    // looked up once, and only when some bundle is named otherwise; each other bundle once however
    // many of its processes run, and none when the application leads nowhere.
    std::optional<std::optional<ResolvedIdentity>> appIdentity;
    std::set<std::string> otherFolders;
    const auto isApp = [&](const FileURL& bundle) {
        if (paths::standardized(bundle.path) == appPath) return true;
        // The outer optional says whether the lookup was made, the inner one whether it found
        // anything, so a lookup that failed is not repeated for the next bundle.
        if (!appIdentity) appIdentity = resolvedIdentity(appURL.path);
        if (!*appIdentity || otherFolders.contains(bundle.path)) return false;
        if (resolvedIdentity(bundle.path) == *appIdentity) return true;
        // Remembered by path, so further processes of the same bundle are answered without asking
        // the file system again.
        otherFolders.insert(bundle.path);
        return false;
    };
    for (const auto& application : runningApplications()) {
        // A process with a bundle is judged by that bundle alone, so another copy of the
        // application running from elsewhere does not count, even with the same bundle identifier.
        if (application.bundleURL) {
            if (isApp(*application.bundleURL)) return true;
        } else if (identity.bundleIdentifier && application.bundleIdentifier == identity.bundleIdentifier) {
            return true;
        }
    }
    return false;
}

// Turns the receipts already listed in the identity into findings for the files that really exist.
// An application without a bundle identifier gets none, because nothing would show that a package
// is its own.
std::vector<FileFinding> AppAnalyzer::receiptFindings(const AppIdentity& identity, const FileURL& receiptsFolder) {
    if (!identity.bundleIdentifier) return {};
    const std::string bundle = text::lowercased(*identity.bundleIdentifier);
    if (bundle.empty()) return {};
    std::vector<FileFinding> findings;
    for (const auto& package : identity.packageReceipts) {
        const std::string lower = text::lowercased(package);
        // The added dot keeps the comparison to whole labels: for "com.example.app" the package
        // "com.example.app.helper" is accepted and "com.example.application" is not.
        if (lower != bundle && !lower.starts_with(bundle + ".")) continue;
        for (const char* extension : {"bom", "plist"}) {
            // The file name uses the package identifier as recorded; the lower-case form served
            // only the comparison. One package can give two findings, one for each extension.
            const FileURL receipt = receiptsFolder.appending(package + "." + extension);
            if (pathExists(receipt.path)) findings.push_back(makeReceiptFinding(receipt, package));
        }
    }
    return findings;
}

// The score of 60 equals the points of the first piece of evidence, as the second carries none, so
// a change to one has to be made to the other. The tier is fixed at probablyLeftover without
// asking the classifier.
FileFinding AppAnalyzer::makeReceiptFinding(const FileURL& receipt, const std::string& packageIdentifier) {
    const auto values = ItemResourceValues::read(receipt);
    std::vector<MatchEvidence> evidence{
        makeEvidence(EvidenceKind::packageReceipt,
                     "Installer receipt " + receipt.lastPathComponent() + " records that this app's package (" +
                         packageIdentifier + ") was installed. Removing it clears that leftover record.",
                     60),
        makeEvidence(EvidenceKind::requiresAdministrator,
                     "This installer receipt is system-owned, so macOS needs administrator approval to remove it. The "
                     "approved helper moves it to the Trash (recoverable) with no password.",
                     0)};
    return FileFinding(makeUuidString(), receipt, FindingKind::installerReceipt, FindingConfidence::probablyLeftover, 60,
                       std::move(evidence), values.byteCount(), values.modificationDate, false, std::nullopt,
                       DiskIdentity::current(receipt));
}

}  // namespace corvanta
