#pragma once

#include <cstddef>
#include <string>

namespace corvanta {

// How large a generated home is. The default gives a Library of about 200,000 entries.
struct GeneratedHomeShape {
    int vendors = 150;
    int applicationsPerVendor = 5;
    int cacheFilesPerApplication = 200;
};

struct GeneratedHome {
    std::string home;
    std::size_t libraryEntries = 0;  // files, folders and links below ~/Library
    // One generated application, installed in ~/Applications, with leftovers in most rows
    // of the search table ("Vendor7 App3", com.vendor7.app3).
    std::string sampleApplicationPath;
    std::string sampleBundleIdentifier;
    std::string sampleName;
};

// Fills `home` (which must exist and be empty) with a Library shaped like a long-used Mac's:
// for each application of each vendor its caches, container with metadata, preferences,
// support files, logs, saved state, web data, and for some a per-host preference, cookies and
// a launch agent; one group container per vendor. Entries are written with plain system calls
// (no syncing), so that large homes are quick to make. Throws std::runtime_error when the disk
// refuses.
GeneratedHome generateMacHome(const std::string& home, const GeneratedHomeShape& shape = {});

}  // namespace corvanta
