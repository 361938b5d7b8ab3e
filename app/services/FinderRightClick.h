#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/model/Executor.h"
#include "kit/common/CommandRunning.h"

namespace corvanta {

// Whether the file-manager item "Uninstall with Corvanta" is switched on, asked of the plug-in
// registry; and the place where the user switches it on.
class FinderRightClick {
public:
    static constexpr const char* extensionIdentifier = "com.dwo.corvanta.FinderExtension";

    using Completion = std::function<void(std::optional<bool> enabled)>;

    // `executor` and `commands` outlive every check.
    FinderRightClick(Executor& executor, std::shared_ptr<const CommandRunning> commands, std::string pluginKitPath);

    // Returns at once; `completion` runs on the main thread with true (on), false (off) or nothing
    // (cannot tell: the tool failed, or the extension is not registered).
    void checkEnabled(Completion completion) const;
    // Our registry has no settings window: the user's click is the consent, so this switches the
    // item on through the tool, then checks again and reports the state like checkEnabled.
    void openSystemSettings(Completion completion) const;

private:
    Executor& executor_;
    std::shared_ptr<const CommandRunning> commands_;
    std::string pluginKitPath_;
};

}  // namespace corvanta
