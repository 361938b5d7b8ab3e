/*
 * Decides from the text of two paths whether one lies strictly inside the other. contains refuses
 * ".." in either, normalises both and compares them by prefix; links are not resolved, so the
 * answer concerns only how the paths are written.
 */
#include "kit/trash/TrashSafety.h"

#include <algorithm>

#include "platform/foundation/FileURL.h"

namespace corvanta {

bool TrashSafety::hasDotDotComponent(const std::string& path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        // Without a further slash the end becomes the path's size, so the last component is tested
        // too and the loop then stops.
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (path.compare(start, end - start, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

std::optional<std::string> TrashSafety::lexicalNormalize(const std::string& path) {
    if (!path.starts_with('/')) return std::nullopt;
    std::vector<std::string> kept;
    for (auto& component : paths::pathComponents(path)) {
        if (component == "/" || component == ".") continue;
        if (component == "..") {
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(std::move(component));
    }
    std::string normalized;
    for (const auto& component : kept) normalized += "/" + component;
    return normalized.empty() ? "/" : normalized;
}

bool TrashSafety::contains(const std::string& trashFolder, const std::string& path) {
    // Must precede normalising, which would fold the ".." away unseen.
    if (hasDotDotComponent(path) || hasDotDotComponent(trashFolder)) return false;
    const auto folder = lexicalNormalize(trashFolder);
    const auto item = lexicalNormalize(path);
    if (!folder || !item || *folder == "/") return false;
    // The added slash keeps "/t/.Trash2/a" out of "/t/.Trash".
    const std::string prefix = *folder + "/";
    return item->size() > prefix.size() && item->starts_with(prefix);
}

bool TrashSafety::isInsideAnyTrash(const std::string& path, const std::vector<std::string>& trashFolders) {
    return std::ranges::any_of(trashFolders, [&](const std::string& folder) { return contains(folder, path); });
}

}  // namespace corvanta
