/*
 * Gathers the live state of this Mac and hands it to the scan overload that takes all its inputs
 * as arguments. The inputs are folders in the user's Library, running applications, vendor names,
 * installer receipts, staged system extensions and background item records. The groups that come
 * back are returned together with the load status of the background item store.
 */
#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "kit/background-items/BackgroundItemsStore.h"
#include "kit/common/CommandRunner.h"
#include "kit/background-items/LoginScopeIdentity.h"
#include "kit/orphans/OrphanScanner.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/text/LocalizedComparison.h"
#include "platform/workspace/RunningApplications.h"

namespace corvanta {
namespace {

constexpr std::string_view receiptsFolder = "/var/db/receipts";
constexpr std::string_view systemExtensionsFolder = "/Library/SystemExtensions";

// Turns folder names relative to the Library into roots, in the order given. Existence is not
// checked here, so a missing folder still becomes a root.
std::vector<OrphanScanner::Root> rootsUnder(const FileURL& library,
                                            std::initializer_list<std::pair<std::string_view, FindingKind>> entries) {
    std::vector<OrphanScanner::Root> roots;
    for (const auto& [folder, kind] : entries) roots.push_back({library.appending(std::string(folder), true), kind});
    return roots;
}

// Applications without a bundle identifier are left out, and several running copies of one
// application collapse into a single entry.
std::set<std::string> runningBundleIdentifiers() {
    std::set<std::string> identifiers;
    for (const auto& application : runningApplications()) {
        if (application.bundleIdentifier) identifiers.insert(*application.bundleIdentifier);
    }
    return identifiers;
}

// Vendor prefix to the installed application that names it: the first by name.
std::map<std::string, std::string> installedVendors(std::vector<InstalledApplication> applications) {
    // Sorting must come before the loop, because try_emplace keeps the first name for a prefix. If
    // "Acme Zip" and "Acme Cut" share a prefix, the map names "Acme Cut". The list is taken by
    // value so that sorting leaves the caller's order alone.
    text::stableSortByLocalizedName(applications, [](const InstalledApplication& application) -> const std::string& {
        return application.name;
    });
    std::map<std::string, std::string> vendors;
    for (const auto& application : applications) {
        if (!application.bundleIdentifier) continue;
        if (const auto prefix = OrphanScanner::vendorPrefix(*application.bundleIdentifier)) {
            vendors.try_emplace(*prefix, application.name);
        }
    }
    return vendors;
}

}  // namespace

// Prepares the arguments for the other overload, which produces the groups, and then adds the
// store status to its result.
OrphanScanResult OrphanScanner::scan(const std::vector<InstalledApplication>& installedApplications,
                                     const std::vector<AppIdentity>& knownRemovedIdentities,
                                     const std::set<std::string>& suppressedBackgroundItemLabels) const {
    const auto library = FileURL::directory(homeFolder()).appending("Library", true);
    const auto roots = rootsUnder(library, {
                                               {"Caches", FindingKind::cache},
                                               {"Preferences", FindingKind::preference},
                                               {"Containers", FindingKind::container},
                                               {"Saved Application State", FindingKind::savedState},
                                               {"HTTPStorages", FindingKind::webData},
                                               {"WebKit", FindingKind::webData},
                                               {"Logs", FindingKind::log},
                                               {"LaunchAgents", FindingKind::launchAgent},
                                           });
    // These folders are passed apart from the roots above, although the first lies inside Logs,
    // which is a root itself.
    const auto diagnosticRoots = rootsUnder(library, {
                                                         {"Logs/DiagnosticReports", FindingKind::log},
                                                         {"Application Support/CrashReporter", FindingKind::log},
                                                     });
    const auto receipts = FileURL::directory(std::string(receiptsFolder));
    // Not const, because the status is moved out at the end, after the records have been passed to
    // the scan.
    auto backgroundItems = BackgroundItemsStore::loadDetailed(std::string(BackgroundItemsStore::defaultDirectory),
                                                              LoginScopeIdentity::currentUserScopeUUID());
    const CommandRunner runner;

    OrphanScanResult result;
    // The receipts folder is passed twice: once to load the catalog, and once so that the files
    // behind each record can be located.
    result.groups = scan(installedBundleIdentifiers(installedApplications), roots, runningBundleIdentifiers(),
                         knownRemovedIdentities, diagnosticRoots, installedVendors(installedApplications),
                         FileURL::directory(std::string(systemExtensionsFolder)),
                         PackageReceiptCatalog::load(receipts, runner), receipts, backgroundItems.records,
                         suppressedBackgroundItemLabels);
    result.backgroundItemStoreStatus = std::move(backgroundItems.status);
    return result;
}

}  // namespace corvanta
