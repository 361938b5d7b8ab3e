#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvanta {

// The kind of a Trash item, told from its name and whether it is a folder or a symbolic link.
enum class TrashCategory : std::uint8_t {
    application, screenshot, installer, archive, image, video, audio, document, developer, folder, symlink, other
};

// What each kind means to triage and to the Trash manager's rows.
struct TrashKind {
    int baseScore;                      // in hundredths
    std::optional<std::string> reason;  // the reason the kind itself gives, if any
    std::string label;
    std::string symbol;  // symbol name of the platform's standard set
};

const TrashKind& trashKind(TrashCategory category);

struct Categorizer {
    // First match wins: symbolic link, "app" extension, developer folder or extension, screenshot,
    // then the extension sets; otherwise folder or other. Names and extensions are compared lower-cased.
    static TrashCategory categorize(std::string_view name, bool isDirectory, bool isSymlink);
};

}  // namespace corvanta
