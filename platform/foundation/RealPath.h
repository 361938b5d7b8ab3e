#pragma once

#include <optional>
#include <string>

namespace corvanta {

// The path with every link, "." and ".." resolved; none when some part of it cannot be reached.
std::optional<std::string> realPath(const std::string& path);

// The real path of the file or folder open at `fd` (an O_PATH descriptor will do): the one opened,
// not whatever its path leads to by now.
std::optional<std::string> realPathOf(int fd);

}  // namespace corvanta
