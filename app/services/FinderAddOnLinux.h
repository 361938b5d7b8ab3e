#pragma once

#include <string>
#include <vector>

#include "app/services/FinderAddOnRegistration.h"

namespace corvanta {

// The registration's services on Linux. The extension runs only while a file-manager action
// calls it, so "the add-on runs" reads as: its file-manager actions are installed and name its
// executable ("installed"); "the file manager runs" as a process of the user running one of
// `fileManagers`; a bundle is whole when its Info.plist parses and its executable is a regular
// executable file; the watch covers the bundle, its parent and the folders its executables live in.
namespace FinderAddOnLinux {

inline const std::vector<std::string> fileManagers = {"/usr/bin/nautilus", "/usr/bin/dolphin", "/usr/bin/thunar",
                                                      "/usr/bin/nemo", "/usr/bin/caja"};

FinderAddOnRegistration::Environment environment(std::string bundlePath, std::string pluginKitPath,
                                                 std::shared_ptr<const CommandRunning> commands, Logger& logger);

FinderAddOnRegistration::Processes runningProcesses(const std::vector<std::string>& fileManagers,
                                                    const std::optional<std::string>& addOnExecutable,
                                                    const std::string& procRoot = "/proc");
bool isWholeBundle(const std::string& bundlePath);

}  // namespace FinderAddOnLinux
}  // namespace corvanta
