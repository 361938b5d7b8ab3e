#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/UniqueFd.h"

namespace corvanta {

// The process number a /proc entry names, or nothing for any other entry.
std::optional<int> processNumber(std::string_view name);

// The process numbers a /proc folder lists, ascending, read from where the stream stands to its
// end; nothing when the listing fails.
std::optional<std::vector<int>> processNumbers(const DirStream& stream);

// The NUL-separated entries of a process file (cmdline, environ) opened relative to `folderFd`
// (AT_FDCWD for an absolute path), reading at most `maxBytes`: an entry cut off there is dropped.
// Nothing when the file cannot be opened or read. Process files show no size, so none is asked for,
// and a read shorter than asked for is taken as the end.
std::optional<std::vector<std::string>> processFileEntries(int folderFd, const std::string& path,
                                                           std::size_t maxBytes);

}  // namespace corvanta
