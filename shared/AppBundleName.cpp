#include "shared/AppBundleName.h"

#include "platform/foundation/FileURL.h"

namespace corvanta {

bool hasAppExtension(std::string_view path) {
    // Only the ASCII letters A and P lower-case into "a" and "p", so comparing ASCII letters
    // without case decides exactly what a full Unicode lower-casing would.
    const std::string extension = paths::pathExtension(path);
    if (extension.size() != 3) return false;
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(extension[0]) == 'a' && lower(extension[1]) == 'p' && lower(extension[2]) == 'p';
}

}  // namespace corvanta
