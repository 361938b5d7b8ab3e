#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Date.h"

namespace corvanta::fixture {

// File-system steps of the fixture builders: each creates missing parent folders, follows no
// final symbolic link when writing, and throws
// std::runtime_error when the disk refuses, so a broken fixture stops the test at once.

void writeFile(const std::string& path, const std::string& bytes, std::optional<Date> modified = std::nullopt);
void makeFolder(const std::string& path, std::optional<Date> modified = std::nullopt);
void makeSymlink(const std::string& path, const std::string& target);
// Sets access and modification dates without following a final symbolic link.
void setModified(const std::string& path, Date modified);

}  // namespace corvanta::fixture
