#pragma once

#include "platform/foundation/FileIO.h"
#include "platform/foundation/Result.h"

namespace corvanta {

// The platform's file-copy call for data and extended attributes, between two open regular files:
// copies the bytes, then the "user." attributes except the stand-in of the BSD flags (on macOS the
// flags are no attribute and are not copied). No ACLs, owners or times. A destination that holds no
// attributes takes the data alone.
Result<Done, Errno> copyFileDataAndAttributes(int fromFd, int toFd);

}  // namespace corvanta
