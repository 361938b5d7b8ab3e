#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace corvanta {

// The yardsticks of a Trash scan: bare walks that only visit every entry below a folder, not
// following links. The plain walk lstat's each entry by its full path.
inline std::uint64_t plainWalk(const std::string& folder) {
    std::uint64_t entries = 0;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) continue;
        ++entries;
        if (S_ISDIR(info.st_mode)) entries += plainWalk(path);
    }
    ::closedir(dir);
    return entries;
}

// The same walk relative to directory descriptors (fstatat), as the scan itself measures folders.
inline std::uint64_t descriptorWalk(int parent, const char* name) {
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (dir == nullptr) {
        if (fd >= 0) ::close(fd);
        return 0;
    }
    std::uint64_t entries = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::string_view(entry->d_name) == "." || std::string_view(entry->d_name) == "..") continue;
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        ++entries;
        if (S_ISDIR(info.st_mode)) entries += descriptorWalk(::dirfd(dir), entry->d_name);
    }
    ::closedir(dir);
    return entries;
}

inline std::uint64_t descriptorWalk(const std::string& folder) { return descriptorWalk(AT_FDCWD, folder.c_str()); }

}  // namespace corvanta
