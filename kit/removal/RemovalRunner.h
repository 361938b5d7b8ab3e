#pragma once

#include <optional>
#include <vector>

#include "kit/records/AnalysisSnapshot.h"
#include "kit/records/AppIdentity.h"
#include "kit/records/BackgroundServiceOperation.h"
#include "kit/records/FileFinding.h"
#include "kit/records/TrashOperation.h"
#include "kit/records/UninstallRecord.h"
#include "kit/background-items/BackgroundServiceController.h"
#include "kit/removal/TrashService.h"
#include "platform/foundation/Date.h"

namespace corvanta {

// One removal of confirmed findings: holds back what changed since the analysis, pauses the
// application's launchd jobs, then moves the rest to the Trash in the safe order. Nothing is
// undone when a move fails. Blocks until every command and move has finished.
struct RemovalRunner {
    struct Transaction {
        std::vector<BackgroundServiceOperation> backgroundOperations{};  // one per label handled
        std::vector<TrashOperation> trashOperations{};  // moves in move order, then the refusals
        std::vector<FileURL> orderedURLs{};             // what went to the Trash service, in order

        friend bool operator==(const Transaction&, const Transaction&) = default;
    };

    TrashService trashService;
    BackgroundServiceController backgroundServiceController;

    // `pauseServices`: true pauses the identity's services, false none; absent pauses them only
    // when the application bundle itself is among the findings that go ahead. `observer` hears of
    // each move just before and just after it.
    Transaction perform(const std::vector<FileFinding>& findings, const AppIdentity& identity,
                        std::optional<bool> pauseServices = std::nullopt,
                        const TrashService::MoveObserver& observer = {}) const;

    // The history entry of a removal; its follow-up snapshot is filled in later.
    static UninstallRecord makeRecord(const Transaction& transaction, const AnalysisSnapshot& preRemovalSnapshot,
                                      const std::optional<AnalysisSnapshot>& postRemovalSnapshot, Date createdAt);
};

}  // namespace corvanta
