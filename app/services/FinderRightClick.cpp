/*
 * Both entry points hand a task to the executor at user-initiated priority, together with the
 * caller's completion. The switching one first runs the tool's "use" election for the extension;
 * both then end in the same listing query, whose text the parser turns into on, off or unknown.
 */
#include "app/services/FinderRightClick.h"

#include "kit/inspection/FinderExtensionState.h"

namespace corvanta {
namespace {

std::optional<bool> enabledState(const CommandRunning& commands, const std::string& pluginKitPath) {
    // A listing that fails with no line for the identifier reads as unknown all the same.
    const auto listing = commands.standardOutput(pluginKitPath, {"-m", "-i", FinderRightClick::extensionIdentifier});
    if (!listing) return std::nullopt;
    return FinderExtensionState::isEnabled(*listing, FinderRightClick::extensionIdentifier);
}

}  // namespace

FinderRightClick::FinderRightClick(Executor& executor, std::shared_ptr<const CommandRunning> commands,
                                   std::string pluginKitPath)
    : executor_(executor), commands_(std::move(commands)), pluginKitPath_(std::move(pluginKitPath)) {}

void FinderRightClick::checkEnabled(Completion completion) const {
    // The task captures copies of the shared runner and the tool path instead of `this`, so it can
    // still finish if this object is destroyed first.
    executor_.runDetached(
        TaskPriority::userInitiated, [commands = commands_, path = pluginKitPath_] { return enabledState(*commands, path); },
        std::move(completion));
}

void FinderRightClick::openSystemSettings(Completion completion) const {
    executor_.runDetached(
        TaskPriority::userInitiated,
        [commands = commands_, path = pluginKitPath_] {
            // No status is looked at here, because the listing that follows decides what is
            // reported.
            commands->runWithStatus(path, {"-e", "use", "-i", extensionIdentifier});
            return enabledState(*commands, path);
        },
        std::move(completion));
}

}  // namespace corvanta
