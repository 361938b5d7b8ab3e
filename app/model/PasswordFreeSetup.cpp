/*
 * Works out from one snapshot of the setup which steps apply, which are done, which comes next and
 * what the user reads. currentStep walks the list from steps and asks isDone about each entry, so
 * the two must agree on when repair and reopen matter. helperResponds has three states: comparing
 * it with false singles out a probe that failed, while an absent value counts as no problem.
 */
#include "app/model/PasswordFreeSetup.h"

#include "platform/foundation/FileURL.h"

namespace corvanta {
namespace {

bool ready(HelperReadiness readiness) { return readiness == HelperReadiness::ready; }

}  // namespace

std::vector<PasswordFreeStep> PasswordFreeSetup::steps() const {
    std::vector<PasswordFreeStep> applicable;
    for (PasswordFreeStep step : allPasswordFreeSteps) {
        // Repair appears only for a helper that is ready yet failed its probe; an absent probe
        // result leaves it out.
        if (step == PasswordFreeStep::repair && !(ready(helper) && helperResponds == false)) continue;
        if (step == PasswordFreeStep::reopen && !reopenNeeded) continue;
        applicable.push_back(step);
    }
    return applicable;
}

bool PasswordFreeSetup::isDone(PasswordFreeStep step) const {
    switch (step) {
        case PasswordFreeStep::install:
            // Awaiting approval counts as installed, since just the switch is left: with
            // needsApproval, install is done and switchOn is the current step.
            return ready(helper) || helper == HelperReadiness::needsApproval;
        case PasswordFreeStep::switchOn:
            return ready(helper);
        case PasswordFreeStep::repair:
            // Done when the helper is not ready, because the earlier steps deal with that case.
            return !ready(helper) || helperResponds != false;
        case PasswordFreeStep::fullDiskAccess:
            return fullDiskAccess;
        case PasswordFreeStep::reopen:
            return !reopenNeeded;
    }
    return false;
}

std::optional<PasswordFreeStep> PasswordFreeSetup::currentStep() const {
    // Without this check an unavailable helper would get install as its current step.
    if (helper == HelperReadiness::unavailable) return std::nullopt;
    for (PasswordFreeStep step : steps())
        if (!isDone(step)) return step;
    return std::nullopt;
}

std::string PasswordFreeSetup::instructions(PasswordFreeStep step) const {
    switch (step) {
        case PasswordFreeStep::install:
            return "macOS asks for your administrator password once.";
        case PasswordFreeStep::switchOn: {
            // Both wordings end in "turn" because the sentence goes on with "on the switch".
            const std::string locator =
                backgroundSectionName ? "find \u201C" + *backgroundSectionName + "\u201D and turn"
                                      : "find the list of apps allowed to run in the background and turn";
            return "In Login Items & Extensions, " + locator +
                   " on the switch next to Corvanta. The Extensions list further down is a different setting.";
        }
        case PasswordFreeStep::repair:
            return "The helper is switched on but is not responding. This can happen after Corvanta is moved or "
                   "replaced. Repair it, then turn its switch back on if macOS asks.";
        case PasswordFreeStep::fullDiskAccess:
            return "Turn on the switch next to Corvanta. If it is not in the list, click + below the list and choose "
                   "Corvanta in your " +
                   appFolderName + " folder.";
        case PasswordFreeStep::reopen:
            return "Full Disk Access takes effect once Corvanta opens again.";
    }
    return {};
}

std::optional<std::string> PasswordFreeSetup::settingsButtonTitle() const {
    switch (helper) {
        case HelperReadiness::unavailable:
            return std::nullopt;
        case HelperReadiness::notInstalled:
            return "Set Up\u2026";
        case HelperReadiness::ready:
            // No button once nothing is left to do. A ready helper not yet probed passes here,
            // while one that failed its probe gets "Finish Setup".
            if (helperResponds != false && fullDiskAccess && !reopenNeeded) return std::nullopt;
            break;
        case HelperReadiness::needsApproval:
            break;
    }
    return "Finish Setup\u2026";
}

std::optional<std::string> backgroundSectionName(std::optional<int> macOSMajorVersion) {
    // 27 gives the name; 26 or an absent version gives none, and instructions then describes the
    // list instead.
    if (macOSMajorVersion && *macOSMajorVersion >= 27) return "Background App Activity";
    return std::nullopt;
}

std::string appFolderName(const std::string& bundlePath) {
    // "/Applications/Corvanta.app" loses its last component, and the last one of "/Applications"
    // is "Applications".
    return paths::lastPathComponent(paths::deletingLastPathComponent(bundlePath));
}

}  // namespace corvanta
