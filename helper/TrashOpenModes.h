#pragma once

#include <fcntl.h>

namespace corvanta::PrivilegedTrashExecutor {

// How the executor opens things; all read-only, none but the home folder's follows a symbolic link. The
// home so opened is taken only when a walk from "/" without links reaches the same folder.
inline constexpr int homeMode = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
inline constexpr int folderMode = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
inline constexpr int itemMode = O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
inline constexpr int subfolderMode = itemMode | O_DIRECTORY;
inline constexpr int receiptMode = O_RDONLY | O_NOFOLLOW | O_CLOEXEC;
// An entry that is only looked at: the entry itself, a link included.
inline constexpr int lookMode = O_PATH | O_NOFOLLOW | O_CLOEXEC;

}  // namespace corvanta::PrivilegedTrashExecutor
