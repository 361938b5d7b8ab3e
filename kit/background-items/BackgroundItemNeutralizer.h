#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/common/CommandRunning.h"
#include "kit/background-items/UserLaunchdDomain.h"

namespace corvanta {

// What turning one leftover background item off did.
struct BackgroundItemNeutralizeOutcome {
    std::string label;
    bool refused = false;                   // not a launchd label: nothing was run or moved
    bool wasRunning = false;                // "print" knew the job
    bool stopped = false;                   // "bootout" ran and succeeded
    bool disabled = false;                  // "disable" succeeded
    std::vector<std::string> trashedPaths;  // original paths, in the order moved
    std::optional<std::string> displayName;

    // The sentences for the user.
    std::string message() const;

    friend bool operator==(const BackgroundItemNeutralizeOutcome&, const BackgroundItemNeutralizeOutcome&) = default;
};

// Turns off a leftover launch agent of the current user in the GUI domain through /bin/launchctl,
// then hands its label to the leftover remover. Keeps no state between calls.
class BackgroundItemNeutralizer {
public:
    // From a label to the original paths of the files it moved to the Trash.
    using LeftoverRemover = std::function<std::vector<std::string>(const std::string& label)>;

    // The runner must outlive the neutralizer.
    BackgroundItemNeutralizer(const CommandRunning& runner, std::uint32_t uid, LeftoverRemover trashLeftovers)
        : launchd_(runner, uid), trashLeftovers_(std::move(trashLeftovers)) {}

    // "print", then "disable" whatever print said, then "bootout" only for a loaded job; the
    // leftovers are moved whatever launchctl answered. Blocks until every command has finished.
    BackgroundItemNeutralizeOutcome neutralize(const std::string& label,
                                               const std::optional<std::string>& displayName) const;

    // Moves the label's settings file, then its launch-agent definition, from the current user's
    // home folder to the Trash; a move that fails is left out of the answer.
    static std::vector<std::string> trashUserLeftovers(const std::string& label);

private:
    UserLaunchdDomain launchd_;
    LeftoverRemover trashLeftovers_;
};

}  // namespace corvanta
