#pragma once

#include "app/dialogs/CardText.h"
#include "app/dialogs/DialogButton.h"
#include "app/model/PasswordFreeSetup.h"

#include <optional>
#include <string>
#include <vector>

namespace corvanta {

// One numbered step of the password-free setup as the dialog shows it.
struct SetupStepRow {
    int number = 0;  // from 1
    PasswordFreeStep step = PasswordFreeStep::install;
    std::string title;
    bool done = false;
    bool current = false;
    MarkTint markTint = MarkTint::secondary;
    std::string markTooltip;
    std::optional<std::string> instructions;  // while not done
    std::optional<DialogButton> button;       // only on the due step
    std::string accessibleLabel;
    friend bool operator==(const SetupStepRow&, const SetupStepRow&) = default;
};

struct HelperSetupContent {
    bool complete = false;
    std::string lockSymbol;
    std::string status;
    std::vector<SetupStepRow> steps;  // none while the helper is unavailable
    std::optional<std::string> setupError;
    DialogButton done;
    friend bool operator==(const HelperSetupContent&, const HelperSetupContent&) = default;
};

namespace HelperSetupText {

inline constexpr const char* title = "Password-Free Removal";

bool isComplete(const PasswordFreeSetup& setup);
std::string stepTitle(PasswordFreeStep step);
DialogButton stepButton(PasswordFreeStep step);
HelperSetupContent content(const PasswordFreeSetup& setup, const std::optional<std::string>& setupError);

}  // namespace HelperSetupText
}  // namespace corvanta
