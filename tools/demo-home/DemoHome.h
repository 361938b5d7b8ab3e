#pragma once

#include <string>
#include <vector>

namespace corvanta {

struct DemoHome {
    std::string home;
    std::vector<std::string> applications;  // paths of the installed applications
    std::string removedApplication;          // the application the history records as removed
};

// Fills `home` (an existing, empty folder) with a home folder shaped like a Mac's that has been
// used for a while: a dozen applications in ~/Applications with signed-looking executables and
// their caches, containers, group containers, preferences, support files, logs, saved state and
// launch agents; leftovers of two applications removed without an uninstaller; and a Trash with
// documents and their .DS_Store put-back records, a locked item, a trashed privileged helper (the
// one root-owned item when generated as root, known only from the .DS_Store), and an application
// removed with Corvanta itself, so that the uninstall history has an entry, dated as its items
// went to the Trash so that every one of them puts back.
// The removal runs through the engine with HOME set to `home` for the length of the call.
// Throws std::runtime_error when the disk refuses.
DemoHome generateDemoHome(const std::string& home);

}  // namespace corvanta
