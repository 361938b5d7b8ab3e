#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>

namespace corvanta {

// The pure rules of a put back: where it may go and under which name.
struct RestorePlanner {
    static constexpr std::array<const char*, 5> deniedPrefixes = {"/System", "/Library", "/bin", "/sbin",
                                                                  "/private/var/db"};
    // Folders with these extensions are packages: their names keep the extension when renamed.
    static constexpr std::array<const char*, 17> bundleExtensions = {
        "app",       "bundle",      "framework",   "plugin", "appex",     "kext",
        "xpc",       "prefpane",    "qlgenerator", "mdimporter", "saver", "component",
        "systemextension", "photoslibrary", "musiclibrary", "rtfd", "pkg"};
    // How many " (restored N)" names are tried before giving up.
    static constexpr int maximumRenames = 200;

    // True for system locations that never receive a put back: /usr (but not /usr/local) and the denied
    // prefixes, each with everything below it.
    static bool isDenied(const std::string& path);

    // `wanted` when it is free, else the first free "stem (restored).ext", "stem (restored 2).ext", …;
    // nothing when all are taken.
    static std::optional<std::string> firstFreeName(const std::string& wanted, const std::set<std::string>& existing,
                                                    bool isDirectory);
};

}  // namespace corvanta
