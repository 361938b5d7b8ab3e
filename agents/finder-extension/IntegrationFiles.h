#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/foundation/FileIO.h"
#include "platform/foundation/Result.h"

namespace corvanta {

// The file-manager actions that put "Uninstall with Corvanta" on the context menu, each running
// the extension executable with the selected paths as separate arguments: a Dolphin service menu,
// a Nautilus script and a Thunar custom action (one block inside the user's own uca.xml, whose
// other actions are kept as they are). Thunar reads only the user's uca.xml once there is one, so
// a new one starts from the system's (the first Thunar/uca.xml in $XDG_CONFIG_DIRS), and one that
// holds nothing else once ours is removed is removed too.
namespace IntegrationFiles {

struct Folders {
    std::string dataHome;                 // $XDG_DATA_HOME, else ~/.local/share
    std::string configHome;               // $XDG_CONFIG_HOME, else ~/.config
    std::vector<std::string> configDirs;  // $XDG_CONFIG_DIRS, else /etc/xdg
    static Folders current();
};

inline constexpr const char* menuTitle = "Uninstall with Corvanta";

std::string dolphinServiceMenuPath(const Folders& folders);
std::string nautilusScriptPath(const Folders& folders);
std::string thunarActionsPath(const Folders& folders);
// Thunar's command for `executable`: the program's path quoted for the shell, every "%" of it
// doubled (Thunar turns "%%" into "%" and fills in or drops any other "%" code), then " %F".
std::string thunarCommand(const std::string& executable);

// Writes all three for `executable`, replacing earlier ones. An executable path with control
// characters is refused (EINVAL): no action file can carry it safely.
Result<Done, Errno> install(const Folders& folders, const std::string& executable);
// Removes ours; missing files are no error, the user's other Thunar actions stay.
Result<Done, Errno> remove(const Folders& folders);
// All three are present exactly as install() writes them for `executable`.
bool installedFor(const Folders& folders, const std::string& executable);

}  // namespace IntegrationFiles
}  // namespace corvanta
