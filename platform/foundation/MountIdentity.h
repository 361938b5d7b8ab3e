#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvanta {

// Which mount a file was reached through (statx's mount id). A bind mount shows a folder of a file
// system at a second place with the same device number, and a link of /proc/<pid>/root leads into
// another namespace's mounts of the same file systems: only the mount id tells whether a walk stayed
// where it began. `fd` may be an O_PATH descriptor. None when the kernel does not say.
std::optional<std::uint64_t> mountIdOf(int fd);

// Whether the file open at `fd` lies on the mount `mountId`: reached through it, so no mount point
// on it either. False when that cannot be read.
bool liesOnMount(int fd, std::uint64_t mountId);

// Whether two open files are one file reached through one mount: device, inode and mount id.
bool sameFileOnSameMount(int fd, int otherFd);

// The real path of the folder open at `fd`, when a walk from "/" that follows no link reaches that
// same folder by it in this process's own mount namespace; none otherwise: a folder reached through
// another process's root or namespace, one moved or removed since, or one whose path holds a link.
std::optional<std::string> pathReachedWithoutLinks(int fd);

}  // namespace corvanta
