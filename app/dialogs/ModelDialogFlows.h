#pragma once

#include "app/dialogs/DialogFlows.h"

namespace corvanta {

class AppModel;

// The dialogs' flows bound to the model's operations and to the System Settings panes; the model
// must outlive what is returned.
DialogFlows modelDialogFlows(AppModel& model);

// The System Settings panes the dialogs and cards open; the result is ignored, as nothing may follow.
inline constexpr const char* fullDiskAccessSettingsURL =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles";
inline constexpr const char* loginItemsSettingsURL = "x-apple.systempreferences:com.apple.LoginItems-Settings.extension";
void openSystemSettings(const char* url);

}  // namespace corvanta
