#pragma once

#include <string>

namespace corvanta {

// The user's home folder: $HOME when set and absolute, else the password database's entry.
std::string homeFolder();

}  // namespace corvanta
