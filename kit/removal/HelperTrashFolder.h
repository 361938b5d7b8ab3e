#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace corvanta {

// The Trash folder the privileged helper acts in for `uid`, by its real path: the home folder the user
// database records, reached through any link but owned by `uid`, with ".Trash" appended. Nothing when
// the helper would refuse that home. The application may differ ($HOME of a test or demo home); names
// of its Trash items are sent to the helper only when its home Trash is this folder.
std::optional<std::string> helperTrashFolder(uid_t uid);

}  // namespace corvanta
