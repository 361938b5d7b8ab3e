/*
 * Maps BSD-style flags onto two Linux stores: inode attributes, read with statx and changed by
 * ioctl, and an extended attribute holding decimal text. statAt pins an entry with an O_PATH
 * descriptor and gathers its status and both kinds of flags through it. set works from that result
 * and the same descriptor, so renaming the entry in between cannot turn the change onto another
 * file. An O_PATH descriptor allows neither the flag ioctls nor the descriptor forms of the
 * attribute calls, so those steps go through its /proc/self/fd link and need /proc mounted.
 */
#include "platform/foundation/FileFlags.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "platform/foundation/UniqueFd.h"

namespace corvanta {
namespace {

constexpr std::uint32_t systemFlagsWithStandIn = FileFlags::SF_IMMUTABLE | FileFlags::SF_APPEND;

Failure<Errno> lastError() { return fail(Errno{errno}); }

// Linux allows "user." attributes on these two kinds only. For others, such as symbolic links and
// devices, the user flags read as 0 and a write succeeds only if it asks for no flag.
bool holdsAttributes(const struct stat& info) { return S_ISREG(info.st_mode) || S_ISDIR(info.st_mode); }

// A path that reaches the file behind an O_PATH descriptor, for calls that have no descriptor form.
std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

Result<std::uint32_t, Errno> readSystemFlags(int fd) {
    struct statx extended {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, 0, &extended) != 0) return lastError();
    std::uint32_t flags = 0;
    // stx_attributes is filled in whatever the mask asks for, hence the mask of 0. A file system
    // that does not report these bits leaves them clear, which reads as no flag.
    if (extended.stx_attributes & STATX_ATTR_IMMUTABLE) flags |= FileFlags::SF_IMMUTABLE;
    if (extended.stx_attributes & STATX_ATTR_APPEND) flags |= FileFlags::SF_APPEND;
    return flags;
}

// The attribute holds the user flags as decimal text; anything else reads as no flags.
std::uint32_t parseUserFlags(const char* text, std::size_t length) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text, text + length, value);
    if (error != std::errc() || end != text + length) return 0;
    // Bits outside the user locks are dropped: the text "7" reads as 6.
    return value & FileFlags::userLocks;
}

Result<std::uint32_t, Errno> readUserFlags(int fd, const struct stat& info) {
    if (!holdsAttributes(info)) return 0u;
    // A 32-bit number has at most 10 digits, so 16 bytes hold any value written here; a longer one
    // gives ERANGE and reads as no flags.
    char text[16];
    const ssize_t length = ::getxattr(procPath(fd).c_str(), FileFlags::userFlagsAttribute, text, sizeof text);
    if (length >= 0) return parseUserFlags(text, static_cast<std::size_t>(length));
    // No attribute, or none readable: reading it needs read permission, which the owner of a file with
    // mode 000 lacks; such a lock could not be honoured anyway, and the kernel does not enforce it.
    if (errno == ENODATA || errno == ENOTSUP || errno == ERANGE || errno == EACCES || errno == EPERM) return 0u;
    // ENOENT here means /proc is missing, not that the entry vanished.
    return fail(Errno{errno == ENOENT ? ENOTSUP : errno});
}

Result<Done, Errno> writeSystemFlags(int fd, const struct stat& info, std::uint32_t flags) {
    const std::uint32_t wanted = flags & systemFlagsWithStandIn;
    if (!holdsAttributes(info)) return wanted == 0 ? Result<Done, Errno>(Done{}) : fail(Errno{EOPNOTSUPP});
    const int openFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (S_ISDIR(info.st_mode) ? O_DIRECTORY : 0);
    UniqueFd opened(::open(procPath(fd).c_str(), openFlags));
    if (!opened) return lastError();
    int current = 0;
    // FS_IOC_SETFLAGS replaces the whole set, so the current one is read first and the inode's
    // other attributes are carried over unchanged.
    if (::ioctl(opened.get(), FS_IOC_GETFLAGS, &current) != 0) return lastError();
    int next = current & ~(FS_IMMUTABLE_FL | FS_APPEND_FL);
    if (wanted & FileFlags::SF_IMMUTABLE) next |= FS_IMMUTABLE_FL;
    if (wanted & FileFlags::SF_APPEND) next |= FS_APPEND_FL;
    if (next == current) return Done{};
    if (::ioctl(opened.get(), FS_IOC_SETFLAGS, &next) != 0) return lastError();
    return Done{};
}

Result<Done, Errno> writeUserFlags(int fd, const struct stat& info, std::uint32_t flags) {
    const std::uint32_t wanted = flags & FileFlags::userLocks;
    if (!holdsAttributes(info)) return wanted == 0 ? Result<Done, Errno>(Done{}) : fail(Errno{EOPNOTSUPP});
    const std::string path = procPath(fd);
    if (wanted == 0) {
        // Clearing removes the attribute instead of storing "0"; one that is already absent is no
        // failure.
        if (::removexattr(path.c_str(), FileFlags::userFlagsAttribute) != 0 && errno != ENODATA) return lastError();
        return Done{};
    }
    const std::string text = std::to_string(wanted);
    if (::setxattr(path.c_str(), FileFlags::userFlagsAttribute, text.data(), text.size(), 0) != 0) return lastError();
    return Done{};
}

}  // namespace

Result<FileFlags::EntryStatus, Errno> FileFlags::statAt(int dirFd, const std::string& name) {
    EntryStatus entry;
    entry.handle.reset(::openat(dirFd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!entry.handle) return lastError();
    const int fd = entry.handle.get();
    if (::fstat(fd, &entry.info) != 0) return lastError();
    const auto system = readSystemFlags(fd);
    if (!system) return fail(system.error());
    const auto user = readUserFlags(fd, entry.info);
    if (!user) return fail(user.error());
    entry.flags = system.value() | user.value();
    return entry;
}

Result<Done, Errno> FileFlags::set(const EntryStatus& entry, std::uint32_t flags) {
    const int fd = entry.handle.get();
    // Unchanged system flags need no privileges and no open descriptor of the file.
    const bool systemChanges = (entry.flags & systemFlagsWithStandIn) != (flags & systemFlagsWithStandIn);
    // Going from 0 to SF_IMMUTABLE | UF_APPEND stores the user flags first and then makes the
    // inode immutable. Going back to 0 takes the path below: the inode is unlocked first, and if
    // that fails the user flags stay untouched.
    if (flags & systemFlagsWithStandIn) {
        if (auto user = writeUserFlags(fd, entry.info, flags); !user) return user;
        return systemChanges ? writeSystemFlags(fd, entry.info, flags) : Result<Done, Errno>(Done{});
    }
    if (systemChanges) {
        if (auto system = writeSystemFlags(fd, entry.info, flags); !system) return system;
    }
    return writeUserFlags(fd, entry.info, flags);
}

Result<Done, Errno> FileFlags::setAt(int dirFd, const std::string& name, std::uint32_t flags) {
    const auto entry = statAt(dirFd, name);
    if (!entry) return fail(entry.error());
    return set(entry.value(), flags);
}

}  // namespace corvanta
