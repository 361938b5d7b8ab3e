/*
 * Decides from a folder's owner and file system type whether it may hold a user's Trash; the
 * descriptor overload gathers both and passes them to the other.
 */
#include "platform/foundation/VolumeTrashes.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace corvanta {

bool isTrustedVolumeTrashes(uid_t owner, long fileSystemType, uid_t user) {
    if (fileSystemType == MSDOS_SUPER_MAGIC || fileSystemType == EXFAT_SUPER_MAGIC) return true;
    return owner == 0 || owner == user;
}

bool isTrustedVolumeTrashes(int trashesFd, uid_t user) {
    struct stat info {};
    struct statfs fileSystem {};
    // Both queries must succeed, since either missing fact could change the answer.
    if (::fstat(trashesFd, &info) != 0 || ::fstatfs(trashesFd, &fileSystem) != 0) return false;
    return isTrustedVolumeTrashes(info.st_uid, static_cast<long>(fileSystem.f_type), user);
}

}  // namespace corvanta
