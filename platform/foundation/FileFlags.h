#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "platform/foundation/FileIO.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/UniqueFd.h"

namespace corvanta {

// The BSD file flags of one folder entry, kept on Linux as follows: the system flags SF_IMMUTABLE and
// SF_APPEND are the inode's immutable and append-only attributes (enforced by the kernel); the user
// flags UF_IMMUTABLE and UF_APPEND live in the extended attribute "user.corvanta.flags" (honoured by
// our own checks only). SF_NOUNLINK has no Linux counterpart: it is never read and setting it is ignored.
// User flags exist only on regular files and folders.
struct FileFlags {
    static constexpr std::uint32_t UF_IMMUTABLE = 0x00000002;
    static constexpr std::uint32_t UF_APPEND = 0x00000004;
    static constexpr std::uint32_t SF_IMMUTABLE = 0x00020000;
    static constexpr std::uint32_t SF_APPEND = 0x00040000;
    static constexpr std::uint32_t SF_NOUNLINK = 0x00100000;

    // The flags that lock an item for its owner (0x6) and those that forbid removal outright (0x160000).
    static constexpr std::uint32_t userLocks = UF_IMMUTABLE | UF_APPEND;
    static constexpr std::uint32_t systemBlocks = SF_IMMUTABLE | SF_APPEND | SF_NOUNLINK;

    static constexpr const char* userFlagsAttribute = "user.corvanta.flags";

    // One examined entry: a path-only descriptor of it (a symbolic link itself, never its target), its
    // status as lstat gives it and its flags, all of the same file. Later steps act on `handle`.
    struct EntryStatus {
        UniqueFd handle;
        struct stat info {};
        std::uint32_t flags = 0;
    };

    // Examines `name` inside the folder `dirFd` without following a final symbolic link.
    static Result<EntryStatus, Errno> statAt(int dirFd, const std::string& name);

    // Replaces the flags of an examined entry. System flags are lifted before and set after the user
    // flags, because an immutable file refuses attribute changes.
    static Result<Done, Errno> set(const EntryStatus& entry, std::uint32_t flags);
    // The same for `name` inside `dirFd`.
    static Result<Done, Errno> setAt(int dirFd, const std::string& name, std::uint32_t flags);
};

}  // namespace corvanta
