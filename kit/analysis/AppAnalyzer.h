#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kit/records/AnalysisSnapshot.h"
#include "kit/records/AppIdentity.h"
#include "kit/common/CommandRunning.h"
#include "kit/inspection/EmbeddedComponentInspector.h"
#include "kit/records/FileFinding.h"
#include "kit/records/InstalledApplication.h"
#include "kit/matching/MatchEngine.h"
#include "kit/records/MatchEvidence.h"
#include "kit/inspection/PackageReceiptInspector.h"
#include "kit/inspection/SignatureInspector.h"
#include "kit/inspection/SystemExtensionCatalog.h"
#include "platform/foundation/FileURL.h"
#include "platform/workspace/RunningApplications.h"

namespace corvanta {

// Answers, for one installed application, which items on disk belong to it, how sure the
// analysis is of each, and whether the application runs now. Reads only: nothing on disk
// changes. Holds no state between calls; every call blocks its caller and several analyses may
// run at once.
class AppAnalyzer {
public:
    // Which assessment the items of a search location need.
    enum class MatchMode { identifier, groupContainer, plugin, byHost, recentDocuments, systemExtension };

    // One folder to search.
    struct SearchLocation {
        FileURL url;
        FindingKind kind = FindingKind::other;
        bool isProtected = false;  // a system folder: administrator rights and the protected rules apply
        int maxDepth = 1;          // 1 = the folder's direct children only
        MatchMode mode = MatchMode::identifier;
        friend bool operator==(const SearchLocation&, const SearchLocation&) = default;
    };

    struct PluginAssessment {
        std::vector<MatchEvidence> evidence;
        std::int64_t score = 0;
        bool exact = false;
        std::string ownerID;  // the bundle's identifier as read
    };

    struct SystemExtensionAssessment {
        std::vector<MatchEvidence> evidence;
        std::int64_t score = 0;
        bool exact = false;
        std::vector<std::string> arbitrationOwners;  // without duplicates, in no particular order
    };

    // The result of the per-host preference and recent-documents assessments.
    struct NameAssessment {
        std::vector<MatchEvidence> evidence;
        std::int64_t score = 0;
        bool exact = false;
    };

    struct Arbitration {
        bool suppress = false;   // another installed application owns the item
        bool capReview = false;  // the item is shared: held at "Review"
        friend bool operator==(Arbitration, Arbitration) = default;
    };

    // Signatures through the signature inspector, receipts through "/usr/sbin/pkgutil" run by a
    // new command runner, the running applications from the process table.
    AppAnalyzer();
    // The same, with receipts read through `runner`.
    explicit AppAnalyzer(std::shared_ptr<const CommandRunning> runner);

    // Analyses an application picked from `installed` (which may include it): builds its identity
    // and the identities of the others, then runs the full analysis with the default folders.
    AnalysisSnapshot analyze(const InstalledApplication& application,
                             const std::vector<InstalledApplication>& installed) const;
    // The full analysis. Absent folders default to ~/Library, "/Library" and "/var/db/receipts".
    AnalysisSnapshot analyze(const AppIdentity& identity, const FileURL& appURL,
                             const std::vector<MatchEvidence>& embeddedEvidence,
                             const std::vector<AppIdentity>& coInstalled,
                             const std::optional<FileURL>& homeLibrary = std::nullopt,
                             const std::optional<FileURL>& systemLibrary = std::nullopt,
                             const std::optional<FileURL>& receiptsFolder = std::nullopt) const;

    // One identity per application, in order; signatures are read only for peers that look like
    // the target's vendor, never for system applications.
    std::vector<AppIdentity> signatureEnrichedPeers(const AppIdentity& target,
                                                    const std::vector<InstalledApplication>& applications) const;
    // The first two labels of each identifier that has at least two, folded as identifiers are
    // compared ("com.example").
    static std::set<std::string> vendorPrefixes(const std::optional<std::string>& bundleIdentifier,
                                                const std::optional<std::string>& signingIdentifier);
    // The bundle identifier and a prefix (as vendorPrefixes gives it) are equal or one continues the other.
    static bool peerSharesVendor(const std::string& bundleIdentifier, const std::set<std::string>& prefixes);

    // A running application from this bundle, or (when the workspace knows no bundle) with this
    // bundle identifier.
    bool isRunning(const AppIdentity& identity, const FileURL& appURL) const;

    // The 83 search locations below the home and system Library folders, in search order.
    std::vector<SearchLocation> searchLocations(const FileURL& homeLibrary, const FileURL& systemLibrary) const;
    // The visible entries up to `maxDepth` levels below the folder, depth first, parents before
    // their contents, never following an entry out of the folder.
    static std::vector<FileURL> contents(const FileURL& folder, int maxDepth);

    // The ".bom" and ".plist" files of the identity's receipts that carry its bundle identifier.
    static std::vector<FileFinding> receiptFindings(const AppIdentity& identity, const FileURL& receiptsFolder);
    static FileFinding makeReceiptFinding(const FileURL& receipt, const std::string& packageIdentifier);
    // The label of a user launch agent that belongs to the application, when it is a safe one.
    static std::optional<std::string> userLaunchServiceIdentifier(const FileURL& plist, const AppIdentity& identity,
                                                                  const FileURL& appURL);

    // Judges one candidate item of a search location; nothing when it is not the application's.
    std::optional<FileFinding> evaluate(const FileURL& item, const SearchLocation& location,
                                        const AppIdentity& identity, const FileURL& appURL, bool running,
                                        const std::vector<AppIdentity>& coInstalled,
                                        const std::vector<SystemExtensionRecord>& catalog) const;
    // Whether another installed application owns the item too. Reads no file.
    Arbitration arbitrate(const FileURL& item, const AppIdentity& identity, const std::vector<AppIdentity>& coInstalled,
                          bool teamOnly, const std::vector<std::string>& extraCandidates, bool groupContainer) const;
    // At most one reason of evidence that a launchd property list belongs to the application.
    static std::vector<MatchEvidence> launchEvidence(const FileURL& plist, const AppIdentity& identity,
                                                     const FileURL& appURL, bool isProtected);
    // The owner a container's metadata records.
    static std::optional<std::string> containerRecordedOwner(const FileURL& container);

    // Plug-in and framework bundles judged by their own bundle identifier; `noun` is "plug-in"
    // or "framework".
    static std::optional<PluginAssessment> pluginAssessment(const FileURL& item, const AppIdentity& identity,
                                                            std::string_view noun);
    // System and driver extensions judged by their identifier and the system-extension database.
    std::optional<SystemExtensionAssessment> systemExtensionAssessment(
        const FileURL& item, const AppIdentity& identity, const FileURL& appURL,
        const std::vector<SystemExtensionRecord>& catalog) const;
    static std::optional<NameAssessment> byHostAssessment(const FileURL& item, const AppIdentity& identity);
    static std::optional<NameAssessment> recentDocumentsAssessment(const FileURL& item, const AppIdentity& identity);
    // How an owner identifier relates to the bundle and then the signing identifier.
    static MatchEngine::IdentifierMatch bestOwnerMatch(const std::string& owner, const AppIdentity& identity);
    static MatchEngine::IdentifierMatch dbOwnerMatch(const SystemExtensionRecord& record, const AppIdentity& identity,
                                                     const FileURL& appURL);

private:
    std::shared_ptr<const CommandRunning> runner_;  // keeps the receipt inspector's runner alive

public:
    std::function<SignatureFacts(const FileURL&)> inspect;
    PackageReceiptInspector receiptInspector;
    MatchEngine matchEngine;
    EmbeddedComponentInspector componentInspector;
    std::vector<std::string> pluginDirectories;
    std::set<std::string> systemExtensionExtensions;
    // The workspace's running applications, in its order (bundles alone are compared).
    std::function<std::vector<RunningApplication>()> runningApplications;

private:
    // evaluate and arbitrate with the identities' and the item's texts folded once.
    std::optional<FileFinding> evaluate(const FileURL& item, const SearchLocation& location,
                                        const MatchEngine::PreparedIdentity& identity, const FileURL& appURL,
                                        bool running, const std::vector<MatchEngine::PreparedIdentity>& coInstalled,
                                        const std::vector<SystemExtensionRecord>& catalog) const;
    Arbitration arbitrate(const MatchEngine::PreparedItem& item, const MatchEngine::PreparedIdentity& identity,
                          const std::vector<MatchEngine::PreparedIdentity>& coInstalled, bool teamOnly,
                          const std::vector<std::string>& extraCandidates, bool groupContainer) const;

    FileFinding applicationFinding(const AppIdentity& identity, const FileURL& appURL,
                                   const std::vector<MatchEvidence>& embeddedEvidence, bool running) const;
};

}  // namespace corvanta
