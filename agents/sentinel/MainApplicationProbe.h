#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace corvanta {

// Whether `user` runs the application with this bundle identifier: a process of the user whose
// executable is the main executable ("Contents/MacOS/<CFBundleExecutable>") of such a bundle.
// Other programs inside the bundle (this agent, the helper) are not the application, nor is the
// headless weekly check, which runs the main executable without a window. `procRoot` lists the
// processes: "/proc", or a folder of the same shape that a test controls.
bool mainApplicationRuns(std::string_view bundleIdentifier, uid_t user, const std::string& procRoot = "/proc");

}  // namespace corvanta
