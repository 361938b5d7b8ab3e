/*
 * Identifies an open file by device, inode and mount id, read together in one statx call. The
 * comparisons here all rest on placedOf, and a failed read counts as no match.
 * pathReachedWithoutLinks tests a path by walking it afresh and comparing the folder it reaches
 * with the given descriptor.
 */
#include "platform/foundation/MountIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/foundation/OpenDirectory.h"
#include "platform/foundation/RealPath.h"

#ifndef STATX_MNT_ID
#define STATX_MNT_ID 0x1000U
#endif

namespace corvanta {
namespace {

struct Placed {
    struct statx info {};
    bool operator==(const Placed& other) const {
        return info.stx_dev_major == other.info.stx_dev_major && info.stx_dev_minor == other.info.stx_dev_minor &&
               info.stx_ino == other.info.stx_ino && info.stx_mnt_id == other.info.stx_mnt_id;
    }
};

std::optional<Placed> placedOf(int fd) {
    Placed placed;
    // A successful call may still lack a field, which stx_mask shows. Without that test, two
    // unfilled mount ids would both be zero and compare equal.
    if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_MNT_ID, &placed.info) != 0 ||
        (placed.info.stx_mask & (STATX_INO | STATX_MNT_ID)) != (STATX_INO | STATX_MNT_ID))
        return std::nullopt;
    return placed;
}

}  // namespace

std::optional<std::uint64_t> mountIdOf(int fd) {
    const auto placed = placedOf(fd);
    if (!placed) return std::nullopt;
    return placed->info.stx_mnt_id;
}

bool liesOnMount(int fd, std::uint64_t mountId) {
    const auto mount = mountIdOf(fd);
    return mount && *mount == mountId;
}

bool sameFileOnSameMount(int fd, int otherFd) {
    const auto one = placedOf(fd);
    const auto other = placedOf(otherFd);
    return one && other && *one == *other;
}

std::optional<std::string> pathReachedWithoutLinks(int fd) {
    auto real = realPathOf(fd);
    if (!real || real->empty() || real->front() != '/') return std::nullopt;
    // The walk opens folders only, so a descriptor of another kind of file gives nothing.
    const auto walked = openDirectoryWithoutLinks(*real);
    if (!walked || !sameFileOnSameMount(walked.value().get(), fd)) return std::nullopt;
    return real;
}

}  // namespace corvanta
