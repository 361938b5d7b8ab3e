#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/model/HelperReadiness.h"

namespace corvanta {

// The steps of setting up password-free removal, in the order the user takes them.
enum class PasswordFreeStep { install, switchOn, repair, fullDiskAccess, reopen };

inline constexpr std::array<PasswordFreeStep, 5> allPasswordFreeSteps{
    PasswordFreeStep::install, PasswordFreeStep::switchOn, PasswordFreeStep::repair, PasswordFreeStep::fullDiskAccess,
    PasswordFreeStep::reopen};

// Where the user stands in setting up password-free removal; pure, it touches nothing.
struct PasswordFreeSetup {
    HelperReadiness helper = HelperReadiness::unavailable;  // the helper daemon's job
    bool fullDiskAccess = false;
    bool reopenNeeded = false;  // Full Disk Access came after this run started
    // The last version probe answered or not; absent when not probed or the helper is not ready.
    std::optional<bool> helperResponds;
    // The settings section that lists background items, when it must be named.
    std::optional<std::string> backgroundSectionName;
    std::string appFolderName;  // the folder that holds the application

    // The steps that apply, in their fixed order.
    std::vector<PasswordFreeStep> steps() const;
    bool isDone(PasswordFreeStep step) const;
    // The first applicable step not done; absent when all are done or the helper is unavailable.
    std::optional<PasswordFreeStep> currentStep() const;
    std::string instructions(PasswordFreeStep step) const;
    // The settings popover's setup button; absent when no button is shown.
    std::optional<std::string> settingsButtonTitle() const;

    friend bool operator==(const PasswordFreeSetup&, const PasswordFreeSetup&) = default;
};

// The settings section that lists background items by name, from macOS 27 on; none elsewhere.
std::optional<std::string> backgroundSectionName(std::optional<int> macOSMajorVersion);
// The name of the folder that holds the application bundle ("Applications", "Utilities").
std::string appFolderName(const std::string& bundlePath);

}  // namespace corvanta
