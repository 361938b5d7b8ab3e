#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corvanta {

// The containment rule of every Trash operation: does a path lie strictly inside a Trash folder?
struct TrashSafety {
    // True when one "/"-separated component is exactly "..".
    static bool hasDotDotComponent(const std::string& path);
    // "/" + the components left after dropping "." and folding ".."; absent for a relative path.
    static std::optional<std::string> lexicalNormalize(const std::string& path);
    // The rule for one folder: neither path has a ".." component, both are absolute, the folder is not "/",
    // and the normalised path continues the normalised folder with "/" and more. A folder is not inside itself.
    static bool contains(const std::string& trashFolder, const std::string& path);
    static bool isInsideAnyTrash(const std::string& path, const std::vector<std::string>& trashFolders);
};

}  // namespace corvanta
