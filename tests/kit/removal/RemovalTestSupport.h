#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <set>
#include <string>

#include "platform/foundation/UniqueFd.h"
#include "testing/FixtureFiles.h"

namespace corvanta::testsupport {

using fixture::makeFolder;
using fixture::writeFile;

inline std::string realPathOf(const std::string& path) {
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer) == nullptr) throw std::runtime_error("no real path for " + path);
    return buffer;
}

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whether an entry exists at the path (a dangling link counts).
inline bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The names in a folder, without "." and "..".
inline std::set<std::string> entriesOf(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* stream = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(stream)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        ::closedir(stream);
    }
    return names;
}

// `levels` folders named "d", each inside the previous one, below `folder`; built through descriptors
// because the whole path may be longer than the platform allows.
inline void makeNestedFolders(const std::string& folder, int levels) {
    UniqueFd current(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (int i = 0; i < levels; ++i) {
        if (::mkdirat(current.get(), "d", 0755) != 0) throw std::runtime_error("cannot nest folders");
        current.reset(::openat(current.get(), "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
}

}  // namespace corvanta::testsupport
