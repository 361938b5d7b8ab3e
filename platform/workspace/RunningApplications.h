#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/FileURL.h"

namespace corvanta {

// One running application as the workspace lists it.
struct RunningApplication {
    int processIdentifier = 0;
    std::optional<FileURL> bundleURL;              // the ".app" folder the process runs from
    std::optional<std::string> bundleIdentifier;   // from that bundle's Info.plist, when it has one

    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

// The processes that run from inside an application bundle, in process-number order: a process
// counts when its executable ("<proc>/<pid>/exe") lies in a ".app" folder, or else, for a shell or
// language runtime (or a process whose executable cannot be read), when the script it runs does
// (the first argument after the program name that is an absolute path and not an option); the
// nearest such folder is its bundle. Processes that vanish or cannot be read while the list is made
// are left out. `procRoot` is "/proc" except in tests.
std::vector<RunningApplication> runningApplications(const std::string& procRoot = "/proc");
// The same processes with their bundles alone, the identifiers left unread, for a caller that
// compares bundles.
std::vector<RunningApplication> runningApplicationBundles(const std::string& procRoot = "/proc");

// The nearest folder with the extension "app" (any case) that holds `path`, the path itself
// included; purely lexical.
std::optional<std::string> enclosingApplicationBundle(const std::string& path);

}  // namespace corvanta
