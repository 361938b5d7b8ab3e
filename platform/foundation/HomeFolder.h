#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace corvanta {

// The user's home folder: $HOME when set and absolute, else the password database's entry.
std::string homeFolder();

// The home folder that the user database records for `uid` (possibly empty), or nothing when
// there is no record. Safe to call from several threads.
std::optional<std::string> recordedHomeFolder(uid_t uid);

}  // namespace corvanta
