#pragma once

#include <sys/types.h>

namespace corvanta {

// Whether a volume's ".Trashes" folder may hold the Trash folder of `user`. Whoever owns it can
// rename the per-user folders inside it, whatever its sticky bit says, so it counts only when root
// or `user` owns it, or when its file system records no owners (FAT, exFAT: every entry shows the
// owner the volume was mounted for). The platform Trash and the Trash locator both ask this.
bool isTrustedVolumeTrashes(uid_t owner, long fileSystemType, uid_t user);

// The same for the open folder (a path-only descriptor is enough); false when it cannot be examined.
bool isTrustedVolumeTrashes(int trashesFd, uid_t user);

}  // namespace corvanta
