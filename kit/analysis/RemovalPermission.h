#pragma once

#include "platform/foundation/FileURL.h"

namespace corvanta {

namespace RemovalPermission {

// Whether moving the item to the Trash needs administrator rights: it exists (following links)
// and either its parent folder is not writable by the caller, or it is a folder that is not.
bool requiresAdministrator(const FileURL& url);

}  // namespace RemovalPermission
}  // namespace corvanta
