/*
 * Reads one item's size, date and disk identity with a single lstat call, so a link is described
 * itself and not its target.
 */
#include "kit/orphans/OrphanItemAttributes.h"

#include <sys/stat.h>

namespace corvanta {

OrphanItemAttributes OrphanItemAttributes::read(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return {};
    OrphanItemAttributes attributes;
    attributes.isDirectory = S_ISDIR(info.st_mode);
    attributes.diskIdentity = DiskIdentity::of(info);
    if (!attributes.isDirectory) {
        // st_blocks counts units of 512 bytes whatever the file system's block size: 8 blocks are
        // 4096 bytes. A sparse file can therefore take less space than its st_size.
        attributes.totalFileAllocatedSize = static_cast<std::int64_t>(info.st_blocks) * 512;
        attributes.fileSize = static_cast<std::int64_t>(info.st_size);
    }
    attributes.contentModificationDate =
        Date(std::chrono::duration_cast<Date::duration>(std::chrono::seconds(info.st_mtim.tv_sec) +
                                                        std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
    return attributes;
}

}  // namespace corvanta
