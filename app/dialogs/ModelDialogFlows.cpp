/*
 * Fills a DialogFlows with lambdas that forward to one AppModel, so the dialogs can ask for texts
 * and run operations through plain callbacks. Each lambda asks the model when it is called, so a
 * confirmation message reflects the model's state at that moment and not when the flows were
 * bound. The Full Disk Access flow leaves the model alone and hands a System Settings address to
 * the desktop.
 */
#include "app/dialogs/ModelDialogFlows.h"

#include "app/model/AppModel.h"

#include <QDesktopServices>
#include <QUrl>

namespace corvanta {

// An address that Qt finds invalid opens nothing. A null or empty string ends there too, since it
// makes an empty QUrl, which is not valid.
void openSystemSettings(const char* url) {
    const QUrl address(QString::fromUtf8(url));
    if (address.isValid()) QDesktopServices::openUrl(address);
}

DialogFlows modelDialogFlows(AppModel& model) {
    DialogFlows flows;
    // The model is captured by reference, so copies of the returned flows all act on the same
    // model.
    flows.trashConfirmationMessage = [&model] { return model.trashConfirmationMessage(); };
    flows.resetConfirmationMessage = [&model] { return model.resetConfirmationMessage(); };
    flows.putBackConfirmationMessage = [&model] { return model.putBackConfirmationMessage(); };
    flows.deleteConfirmationMessage = [&model] { return model.deleteConfirmationMessage(); };
    flows.neutralizeConfirmationMessage = [&model] { return model.neutralizeConfirmationMessage(); };
    flows.homebrewReconcileConfirmationMessage = [&model] { return model.homebrewReconcileConfirmationMessage(); };
    flows.confirmTrash = [&model] { model.confirmTrash(); };
    flows.confirmResetToDefaults = [&model] { model.confirmResetToDefaults(); };
    flows.confirmPutBack = [&model] { model.confirmPutBack(); };
    flows.confirmDelete = [&model] { model.confirmDelete(); };
    flows.confirmNeutralizeBackgroundItem = [&model] { model.confirmNeutralizeBackgroundItem(); };
    flows.confirmForceEmpty = [&model] { model.confirmForceEmpty(); };
    flows.confirmHomebrewReconcile = [&model] { model.confirmHomebrewReconcile(); };
    flows.confirmClearHistory = [&model] { model.confirmClearHistory(); };
    flows.acceptSentinelOffer = [&model] { model.acceptSentinelOffer(); };
    flows.executeRemoval = [&model](const std::vector<FileFinding>& findings, const AnalysisSnapshot& snapshot,
                                    const std::string& statusVerb) { model.executeRemoval(findings, snapshot, statusVerb); };
    flows.requestHomebrewReconcile = [&model] { model.requestHomebrewReconcile(); };
    flows.openFullDiskAccessSettings = [] { openSystemSettings(fullDiskAccessSettingsURL); };
    return flows;
}

}  // namespace corvanta
