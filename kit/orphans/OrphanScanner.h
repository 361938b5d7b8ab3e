#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kit/records/AppIdentity.h"
#include "kit/background-items/BackgroundItemRecord.h"
#include "kit/background-items/BackgroundItemStoreStatus.h"
#include "kit/records/FileFinding.h"
#include "kit/records/FindingKind.h"
#include "kit/records/InstalledApplication.h"
#include "kit/matching/MatchEngine.h"
#include "kit/orphans/OrphanGroup.h"
#include "kit/inspection/PackageReceiptCatalog.h"
#include "kit/inspection/SystemExtensionCatalog.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/FileURL.h"

namespace corvanta {

struct OrphanScanResult {
    std::vector<OrphanGroup> groups;
    // So the screen can say when the background-item records could not be read.
    BackgroundItemStoreStatus backgroundItemStoreStatus{BackgroundItemStoreStatus::StoreMissing{}};
};

// Finds what applications that are no longer installed have left behind. Read-only: it lists
// folders, reads attributes and bundle identifiers, and never changes anything; nothing it finds
// is ever rated safe to remove. Holds no state beyond its match engine, so scans may run on any
// thread at the same time.
class OrphanScanner {
public:
    // One folder whose children are scanned, and the kind of the findings made from them.
    struct Root {
        FileURL url;
        FindingKind kind = FindingKind::other;
    };

    // Group key to findings; keys compare exactly.
    using WorkingMap = std::map<std::string, std::vector<FileFinding>>;
    // Whether an owner that a record names is still present at a path.
    using OwnerExists = std::function<bool(const std::string& path)>;

    MatchEngine matchEngine{};

    // Scans the current user's Library, the staged system extensions, the installer receipts and
    // the background-item records against the installed applications.
    OrphanScanResult scan(const std::vector<InstalledApplication>& installedApplications,
                const std::vector<AppIdentity>& knownRemovedIdentities,
                const std::set<std::string>& suppressedBackgroundItemLabels) const;

    // The scan on the inputs it is given, groups ordered by key and findings by path.
    std::vector<OrphanGroup> scan(const std::set<std::string>& installedBundleIdentifiers,
                                  const std::vector<Root>& roots,
                                  const std::set<std::string>& runningBundleIdentifiers,
                                  const std::vector<AppIdentity>& knownRemovedIdentities,
                                  const std::vector<Root>& diagnosticRoots,
                                  const std::map<std::string, std::string>& installedVendors,
                                  const std::optional<FileURL>& systemExtensionsRoot,
                                  const std::vector<PackageReceiptRecord>& packageReceipts,
                                  const std::optional<FileURL>& packageReceiptsDirectory,
                                  const std::vector<BackgroundItemRecord>& backgroundItems,
                                  const std::set<std::string>& suppressedBackgroundItemLabels,
                                  const OwnerExists& ownerExists = &pathExists) const;

    // The identifiers of the applications and of the bundles embedded in them, as written.
    static std::set<std::string> installedBundleIdentifiers(const std::vector<InstalledApplication>& applications);
    // Adds the identifiers of the bundles embedded in the bundle at `bundle`, up to four levels down.
    static void collectEmbeddedIdentifiers(const FileURL& bundle, int depth, std::set<std::string>& identifiers);


    // Identifier rules: pure functions of their text arguments, never touching the disk.

    // Bundle-identifier prefixes of software kits that many applications embed; never reported.
    static const std::set<std::string>& knownSharedSDKComponentPrefixes();

    // The identifier a file or folder is named after, with ".savedState", ".plist", ".lockfile"
    // and ".cache" each stripped once in that order; none for fewer than three labels, odd
    // characters, or the operating system's own identifiers.
    static std::optional<std::string> inferredBundleIdentifier(std::string_view name);
    // True when an installed identifier (`installedLower`, lower-cased) equals the identifier, is
    // a parent of it, or is a child of it.
    static bool hasInstalledOwner(std::string_view identifier, const std::set<std::string>& installedLower);
    // True when the identifier names test or sample data.
    static bool isLikelyTestFixture(std::string_view identifier);
    // True when the identifier is, or continues with ".", "-" or "_", a listed software-kit prefix.
    static bool isKnownSharedSDKComponent(std::string_view identifier);
    // The developer part of an identifier, lower-cased: the first two labels, or three under a
    // multi-tenant host; none when the identifier does not look like a reverse-DNS name.
    static std::optional<std::string> vendorPrefix(std::string_view identifier);
    // True for a first label that starts a reverse-DNS name: a common top-level word or any
    // two-character label.
    static bool isReverseDNSPrefix(std::string_view label);
    // The identifiers lower-cased, as the ownership rules compare them.
    static std::set<std::string> lowercasedIdentifiers(const std::set<std::string>& identifiers);
    // The pieces of an identifier between dots, empty pieces dropped.
    static std::vector<std::string> identifierLabels(std::string_view identifier);

    // Special groups, found by other means than a file name.

    // Crash and diagnostic logs in `roots` that the match engine ties to a removed application
    // (first identity wins per identifier); each joins the group of that application's identifier.
    void appendHistoryBackedDiagnostics(WorkingMap& map, const std::vector<AppIdentity>& identities,
                                        const std::vector<Root>& roots,
                                        const std::set<std::string>& installedBundleIdentifiers,
                                        const std::set<std::string>& runningBundleIdentifiers) const;
    // Staged system extensions whose installing application is gone, under "system-extension:" + id.
    static void appendOrphanSystemExtensions(WorkingMap& map, const std::vector<SystemExtensionRecord>& catalog,
                                             const FileURL& stagingRoot, const std::set<std::string>& installedLower,
                                             const OwnerExists& ownerExists);
    // The first child with a system-extension bundle extension in the record's staging folder.
    static std::optional<FileURL> stagedBundleURL(const SystemExtensionRecord& record, const FileURL& stagingRoot);
    // Receipts of packages whose installed application is gone, under "installer-receipt:" + id.
    static void appendOrphanReceipts(WorkingMap& map, const std::vector<PackageReceiptRecord>& catalog,
                                     const FileURL& receiptsDirectory, const std::set<std::string>& installedLower,
                                     const OwnerExists& ownerExists);

    // Background-item records of the current user whose owner is gone, under "background-item:" + label.

    static void appendOrphanBackgroundItems(WorkingMap& map, const std::vector<BackgroundItemRecord>& items,
                                            const std::set<std::string>& installedLower,
                                            const std::set<std::string>& runningLower,
                                            const std::set<std::string>& suppressed, const OwnerExists& ownerExists);
    // The record's label when it is an orphan of the current user, else none.
    static std::optional<std::string> backgroundItemOrphanLabel(const BackgroundItemRecord& record,
                                                                const std::set<std::string>& installedLower,
                                                                const OwnerExists& ownerExists);
    // True when the recorded target is gone; a target on an unmounted volume is not.
    static bool ownerIsGone(const std::string& path, const OwnerExists& ownerExists);
    // "/Volumes/<name>" for a path on an external volume, else none.
    static std::optional<std::string> externalVolumeRoot(const std::string& path);
    // True when the path lies in the current user's Trash, at home or on a volume.
    static bool isCurrentUserTrashPath(const std::string& path);
    // The ownerless launch-agent record of the current user with this label, re-checked just
    // before the item is turned off; none when it is owned again, gone, or not a launch agent.
    static std::optional<BackgroundItemRecord> removableBackgroundItemOrphan(
        const std::string& label, const std::vector<BackgroundItemRecord>& items,
        const std::vector<InstalledApplication>& installedApplications, const OwnerExists& ownerExists = &pathExists);
};

}  // namespace corvanta
