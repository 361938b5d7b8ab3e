#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/model/Executor.h"
#include "app/model/workers/LeftoverCheckNotifying.h"
#include "kit/records/AppIdentity.h"
#include "kit/records/InstalledApplication.h"
#include "kit/orphans/OrphanGroup.h"
#include "kit/orphans/OrphanScanner.h"
#include "kit/leftover-check/LeftoverCheckStore.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/plist/PlistValue.h"

namespace corvanta {

// The weekly leftover check's one run, shared by the application and the headless check.
struct LeftoverCheckRunner {
    // How a run ended.
    struct Result {
        enum class Kind { notified, disabled, busy, notDue, notificationsOff, nothingNew, postFailed };

        Kind kind = Kind::disabled;
        int newFindingCount = 0;  // only for notified: the new possible orphans announced

        static Result notified(int count) { return {Kind::notified, count}; }

        friend bool operator==(const Result&, const Result&) = default;
    };

    // Discovers the installed applications; runs detached.
    using DiscoverStep = std::function<std::vector<InstalledApplication>()>;
    // Replaces the orphan scan; runs detached.
    using ScanStep = std::function<std::vector<OrphanGroup>(const std::vector<InstalledApplication>& installed,
                                                            const std::vector<AppIdentity>& removedIdentities)>;

    struct Inputs {
        Date now{};  // the instant of the due test, recorded as the check time
        std::shared_ptr<const UserDefaults> defaults;  // holds the switch
        LeftoverCheckStore store{};
        // Absent: discovered inside the scan.
        std::optional<std::vector<InstalledApplication>> installedApplications{};
        std::vector<AppIdentity> removedIdentities{};
        std::set<std::string> suppressedBackgroundItemLabels{};
        std::shared_ptr<LeftoverCheckNotifying> notifier;
        ScanStep scan{};  // empty: `orphanScanner`
        DiscoverStep discover{};  // used only without installedApplications
        OrphanScanner orphanScanner{};
    };

    // One run: switch, lock (never waiting), due test, permission, scan, then a notification for
    // what is new. The lock, the state file and the scan are touched only in detached work at
    // utility priority, never on the main thread. The lock is released and the state saved (or
    // not) before `done` is called, on the main thread. The executor must outlive the run.
    static void runIfDue(Inputs inputs, Executor& executor, std::function<void(Result)> done);

    // Whether a notification's user information routes to Possible Orphans: "cvRoute" is exactly
    // the text "possibleOrphans".
    static bool isPossibleOrphansRoute(const PlistValue::Dictionary& userInfo);
};

// The case name, as log lines show it: "notified(2)", "notDue".
std::string toString(const LeftoverCheckRunner::Result& result);

}  // namespace corvanta
