#pragma once

#include <cstddef>
#include <string>

namespace corvanta {

// How large a generated home is. The default gives a Library of about 200,000 entries.
struct GeneratedHomeShape {
    int vendors = 150;
    int applicationsPerVendor = 5;
    int cacheFilesPerApplication = 200;
    // One application in this many has been removed: its Library items stay, its bundle is gone.
    int removedEvery = 8;

    // A shape of about `entries` files and folders in all, with hundreds of applications.
    static GeneratedHomeShape ofAbout(std::size_t entries);
};

struct GeneratedHome {
    std::string home;
    std::size_t entries = 0;         // files, folders and links below the home
    std::size_t libraryEntries = 0;  // those below ~/Library
    std::size_t applications = 0;    // bundles in ~/Applications
    // One generated application, installed in ~/Applications, with leftovers in most rows
    // of the search table ("Vendor7 App3", com.vendor7.app3).
    std::string sampleApplicationPath;
    std::string sampleBundleIdentifier;
    std::string sampleName;
};

// Fills `home` (which must exist and be empty) with a home shaped like a long-used Mac's: for each
// application of each vendor a bundle in ~/Applications with a signed executable (the vendor's
// team, its group entitlement) and, for some, embedded helpers, services and a framework; and in
// ~/Library its caches, container with metadata, preferences, support files, logs, saved state,
// web data, and for some a per-host preference, cookies and a launch agent; one group container
// per vendor. Entries are written with plain system calls (no syncing), so that large homes are
// quick to make. Throws std::runtime_error when the disk refuses.
GeneratedHome generateMacHome(const std::string& home, const GeneratedHomeShape& shape = {});

}  // namespace corvanta
