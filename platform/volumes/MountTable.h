#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvanta {

// One mount as the kernel's mount table describes it.
struct MountEntry {
    std::string root;            // the folder of the file system mounted here ("/" for a whole one)
    std::string mountPoint;      // absolute, escapes decoded
    std::string fileSystemType;  // "ext4", "nfs4", "fuse.sshfs", ...
    std::string source;          // "/dev/sda1", "server:/export", ...
    bool isReadOnly = false;     // "ro" among the mount's or the file system's options
    dev_t device = 0;            // the file system's device number, as stat reports it for its files

    friend bool operator==(const MountEntry&, const MountEntry&) = default;
};

// The mount table is read from outside text: its size and the number of entries are capped.
inline constexpr std::size_t maxMountTableBytes = 4u << 20;
inline constexpr std::size_t maxMountEntries = 16384;

// Parses /proc/<pid>/mountinfo text in table order. Lines without the expected shape are skipped;
// octal escapes ("\040" for a space) are decoded and an escaped NUL makes a line malformed.
std::vector<MountEntry> parseMountInfo(std::string_view text);

// Reads and parses the table of this process; absent when it cannot be read.
std::optional<std::vector<MountEntry>> readMountTable(const std::string& path = "/proc/self/mountinfo");

}  // namespace corvanta
