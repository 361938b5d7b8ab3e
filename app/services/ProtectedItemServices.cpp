/*
 * Fills the model's dependencies and environment with the objects and calls that handle protected
 * items. Movers and managers go in as shared objects, while the helper's version request and its
 * Trash calls go in as plain functions, so the model reaches the helper through its own fields.
 */
#include "app/services/ProtectedItemServices.h"

#include "app/services/AdministratorPromptMover.h"
#include "app/services/BundledPrograms.h"
#include "app/services/HelperTrashMover.h"
#include "app/services/LoginItemManager.h"
#include "app/services/PrivilegedHelperClient.h"
#include "app/services/ReceiptHelperMover.h"
#include "platform/foundation/ApplicationLocation.h"

namespace corvanta {

void addProtectedItemServices(AppModel::Dependencies& dependencies, ModelEnvironment& environment,
                              std::function<void()> terminateApplication) {
    dependencies.elevatedMover = std::make_shared<AdministratorPromptMover>(
        environment.commandRunner, BundledPrograms::trashRename(ApplicationLocation::executablePath()));
    // The probe is set while the pointer still has its concrete type; after the move below, the
    // local pointer is empty.
    auto helperMover = std::make_shared<HelperTrashMover>();
    helperMover->reachabilityProbe = &HelperTrashMover::liveReachabilityProbe;
    dependencies.helperMover = std::move(helperMover);
    dependencies.receiptMover = std::make_shared<ReceiptHelperMover>();
    dependencies.helperManager = PrivilegedHelperManager::shared();
    dependencies.sentinelAgentManager = SentinelAgentManager::shared();
    dependencies.leftoverCheckJob = SentinelAgentManager::leftoverCheck();
    environment.passwordFree.helperVersion = &HelperXPCClient::helperVersion;
    environment.passwordFree.terminateApplication = std::move(terminateApplication);
    // The error of a failed call is dropped here: the model gets nullopt and can tell that there
    // was no answer, but not why.
    environment.trash.reclaimTrashItems = [](const std::vector<std::string>& names) {
        auto answered = HelperXPCClient::reclaimTrashItems(names);
        return answered ? std::optional(std::move(answered).value()) : std::nullopt;
    };
    // Handled as above, with force passed on unchanged to the helper.
    environment.trash.deleteTrashItems = [](const std::vector<std::string>& names, bool force) {
        auto answered = HelperXPCClient::deleteTrashItems(names, force);
        return answered ? std::optional(std::move(answered).value()) : std::nullopt;
    };
}

}  // namespace corvanta
