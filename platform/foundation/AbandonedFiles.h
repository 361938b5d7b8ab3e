#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace corvanta {

// Removes what killed writers left in `folder`: its own regular files, owned by this user, whose
// names `isOurs` accepts and that no process holds locked (flock). Each file is locked before it
// goes, so a writer that holds its file locked from its creation until it is done never loses it.
// Every step is relative to the folder's descriptor and never follows a link. Returns how many went.
std::size_t removeAbandonedFiles(const std::string& folder, const std::function<bool(std::string_view)>& isOurs);

}  // namespace corvanta
