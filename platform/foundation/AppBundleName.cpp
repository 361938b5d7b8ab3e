#include "platform/foundation/AppBundleName.h"

namespace corvanta {

bool hasAppExtension(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
    const std::string_view last = path.substr(path.rfind('/') + 1);
    const auto dot = last.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || last.size() - dot != 4) return false;
    // Only the ASCII letters A and P lower-case into "a" and "p", so comparing ASCII letters
    // without case decides exactly what a full Unicode lower-casing would.
    return (last[dot + 1] | 0x20) == 'a' && (last[dot + 2] | 0x20) == 'p' && (last[dot + 3] | 0x20) == 'p';
}

}  // namespace corvanta
