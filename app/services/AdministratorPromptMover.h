#pragma once

#include <memory>

#include "app/model/AdminRequiredRemoving.h"
#include "app/services/AppleScriptAdministratorRunner.h"
#include "kit/removal/ElevatedTrashMover.h"

namespace corvanta {

// The framework's one-prompt mover behind the model's seam, with the administrator prompt it
// drives; it moves into the user's own Trash folder with the bundle's rename step.
class AdministratorPromptMover final : public AdminRequiredRemoving {
public:
    AdministratorPromptMover(std::shared_ptr<const CommandRunning> commands, std::string renameProgram)
        : commands_(std::move(commands)), runner_(*commands_), mover_{runner_, std::move(renameProgram)} {}

    std::vector<TrashOperation> moveToTrash(const std::vector<FileURL>& urls, const BatchStarted& started = {}) override {
        return mover_.moveToTrash(urls, started);
    }

private:
    std::shared_ptr<const CommandRunning> commands_;
    AppleScriptAdministratorRunner runner_;
    ElevatedTrashMover mover_;
};

}  // namespace corvanta
