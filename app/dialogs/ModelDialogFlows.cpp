#include "app/dialogs/ModelDialogFlows.h"

#include "app/model/AppModel.h"

#include <QDesktopServices>
#include <QUrl>

namespace corvanta {

void openSystemSettings(const char* url) {
    const QUrl address(QString::fromUtf8(url));
    if (address.isValid()) QDesktopServices::openUrl(address);
}

DialogFlows modelDialogFlows(AppModel& model) {
    DialogFlows flows;
    flows.trashConfirmationMessage = [&model] { return model.trashConfirmationMessage(); };
    flows.homebrewReconcileConfirmationMessage = [&model] { return model.homebrewReconcileConfirmationMessage(); };
    flows.confirmTrash = [&model] { model.confirmTrash(); };
    flows.confirmHomebrewReconcile = [&model] { model.confirmHomebrewReconcile(); };
    flows.executeRemoval = [&model](const std::vector<FileFinding>& findings, const AnalysisSnapshot& snapshot,
                                    const std::string& statusVerb) { model.executeRemoval(findings, snapshot, statusVerb); };
    flows.requestHomebrewReconcile = [&model] { model.requestHomebrewReconcile(); };
    flows.openFullDiskAccessSettings = [] { openSystemSettings(fullDiskAccessSettingsURL); };
    flows.openLoginItems = [] { openSystemSettings(loginItemsSettingsURL); };
    return flows;
}

}  // namespace corvanta
