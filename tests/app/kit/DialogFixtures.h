#pragma once

#include "app/dialogs/DialogFlows.h"
#include "app/model/AppModel.h"
#include "app/model/results/RemovalOutcome.h"

#include <map>
#include <set>
#include <memory>
#include <string>

namespace corvanta {

// Flows with fixed messages that count every call by name ("confirmTrash", "acceptSentinelOffer", ...).
struct RecordingDialogFlows {
    std::shared_ptr<std::map<std::string, int>> calls = std::make_shared<std::map<std::string, int>>();
    DialogFlows flows;

    RecordingDialogFlows();
    int count(const std::string& name) const;
};

// Selects `count` findings that need administrator rights in a snapshot of their own.
void selectProtectedFindings(AppModel& model, int count);

// A removal of `moved` items with `failed` failures, reasons alternating Full Disk Access, administrator
// rights, none; failure sentences open with the item's quoted name.
RemovalOutcome removalOutcome(int moved, int failed);

}  // namespace corvanta
