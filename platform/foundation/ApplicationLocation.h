#pragma once

#include <string>

namespace corvanta {

// Where the running application lies.
namespace ApplicationLocation {

// The running executable's path, as the kernel names it; empty when it cannot be read.
std::string executablePath();
// The "….app" bundle around an executable in its Contents/MacOS folder; else, as in a build
// folder, the folder that holds the executable.
std::string bundlePath(const std::string& executable);

}  // namespace ApplicationLocation

}  // namespace corvanta
