#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace corvanta {

// The process number a /proc entry names, or nothing for any other entry.
std::optional<int> processNumber(const std::string& name);

// The NUL-separated entries of a process file (cmdline, environ) opened relative to `folderFd`
// (AT_FDCWD for an absolute path), reading at most `maxBytes`: an entry cut off there is dropped.
// Nothing when the file cannot be opened or read. Process files show no size, so none is asked for.
std::optional<std::vector<std::string>> processFileEntries(int folderFd, const std::string& path,
                                                           std::size_t maxBytes);

}  // namespace corvanta
