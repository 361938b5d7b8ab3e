#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "platform/foundation/FileIO.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/UniqueFd.h"

namespace corvanta {

struct DirectoryListingOptions {
    bool skipHiddenItems = false;  // hidden = the name starts with "."
    // More entries than this (counted after skipping) fail with E2BIG, without listing them all.
    std::size_t maxEntries = std::numeric_limits<std::size_t>::max();
};

// The names of a folder's immediate entries ("." and ".." left out), sorted by name in byte
// order so that listing order is the same on every run. A link to a folder is followed.
Result<std::vector<std::string>, Errno> listDirectory(const std::string& path, DirectoryListingOptions options = {});
// The same from a folder already open, read from where the stream stands to its end.
Result<std::vector<std::string>, Errno> listDirectory(const DirStream& stream, DirectoryListingOptions options = {});

// An entry with the kind the listing records for it, so that telling folders apart costs no stat
// where the file system records kinds. A link is never a folder.
struct ListedEntry {
    enum class Kind { folder, other, unknown };
    std::string name;
    Kind kind = Kind::unknown;
};
// The entries of a folder already open, in the order listDirectory gives their names.
Result<std::vector<ListedEntry>, Errno> listDirectoryEntries(const DirStream& stream, DirectoryListingOptions options = {});
// The names of the folder's entries that are not hidden, in the same order; none when it cannot be listed.
std::vector<std::string> visibleEntries(const std::string& path);

}  // namespace corvanta
