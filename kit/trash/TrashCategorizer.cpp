/*
 * Sorts Trash items into kinds by name and holds the score, texts and symbol of each kind.
 * categorize settles symbolic links first, then takes one of two routes with the same precedence:
 * plain ASCII names without a slash need one hash look-up of the extension, while other names are
 * lower-cased in full and tested against the sets in turn. Both routes draw on the same arrays, so
 * an extension added to a set reaches both, but a new set must be added to the table and to the
 * chain of tests.
 */
#include "kit/trash/TrashCategorizer.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <unordered_map>

#include "platform/foundation/FileURL.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {
namespace {

// Entries in these arrays must be lower case, since they are compared with lower-cased names and
// an entry with a capital would never match.
constexpr std::string_view installerExtensions[] = {"dmg", "pkg", "mpkg", "iso"};
constexpr std::string_view archiveExtensions[] = {"zip", "tar", "gz", "tgz", "bz2", "xz", "7z", "rar", "zst", "cpgz"};
constexpr std::string_view imageExtensions[] = {"png",  "jpg",  "jpeg", "gif", "heic", "heif", "tiff",
                                   "tif",  "bmp",  "webp", "svg", "raw",  "cr2",  "nef"};
constexpr std::string_view videoExtensions[] = {"mov", "mp4", "m4v", "avi", "mkv", "webm", "mpg", "mpeg", "wmv"};
constexpr std::string_view audioExtensions[] = {"mp3", "m4a", "wav", "aac", "flac", "aiff", "aif", "ogg", "opus"};
constexpr std::string_view documentExtensions[] = {"pdf", "doc",  "docx", "xls", "xlsx", "ppt", "pptx", "pages",
                                      "numbers", "key", "txt", "md", "rtf", "rtfd", "csv", "epub"};
constexpr std::string_view developerExtensions[] = {"o", "a", "xcresult", "dsym"};
constexpr std::string_view developerFolderNames[] = {"node_modules", "pods",   "deriveddata", ".build",
                                        "__pycache__",  ".git",   ".gradle",     "carthage"};
// Consulted only once the extension is known to be an image's, so "Screenshot.zip" remains an
// archive.
constexpr std::string_view screenshotPrefixes[] = {"screenshot", "screen shot", "cleanshot"};

bool contains(std::span<const std::string_view> names, std::string_view value) { return std::ranges::find(names, value) != names.end(); }

// The kind each extension gives by itself (an image may still be a screenshot); the sets share no member.
const std::unordered_map<std::string_view, TrashCategory>& extensionKinds() {
    // Built on the first call and kept for the life of the program. The keys are views of string
    // literals, so they stay valid as long as the table.
    static const auto kinds = [] {
        std::unordered_map<std::string_view, TrashCategory> table;
        const std::pair<std::span<const std::string_view>, TrashCategory> sets[] = {
            {developerExtensions, TrashCategory::developer}, {installerExtensions, TrashCategory::installer},
            {archiveExtensions, TrashCategory::archive},     {imageExtensions, TrashCategory::image},
            {videoExtensions, TrashCategory::video},         {audioExtensions, TrashCategory::audio},
            {documentExtensions, TrashCategory::document},
        };
        // try_emplace keeps the first kind given, so the order of the sets would decide if two
        // ever shared an extension; it matches the order of the tests at the end of categorize.
        for (const auto& [extensions, kind] : sets)
            for (const auto extension : extensions) table.try_emplace(extension, kind);
        return table;
    }();
    return kinds;
}

// The lower-cased extension of an ASCII name, written into `buffer` when it fits; an extension
// longer than any in the sets cannot match one and reads as "~".
std::string_view asciiLowercasedExtension(std::string_view name, std::array<char, 16>& buffer) {
    const auto dot = name.rfind('.');
    // A leading dot alone starts no extension: ".zip" has none, while "a.tar.gz" gives "gz".
    if (dot == std::string_view::npos || dot == 0) return {};
    const std::string_view extension = name.substr(dot + 1);
    // An extension of more than 16 bytes added to the sets would never be found by this route
    // unless the buffer grew too.
    if (extension.size() > buffer.size()) return "~";
    for (std::size_t index = 0; index < extension.size(); ++index) {
        const char c = extension[index];
        buffer[index] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    // The result points into the caller's buffer and holds only until that buffer is reused or
    // goes away.
    return std::string_view(buffer.data(), extension.size());
}

bool isScreenshotName(std::string_view lowerName) {
    return std::ranges::any_of(screenshotPrefixes,
                               [&](std::string_view prefix) { return lowerName.starts_with(prefix); });
}

}  // namespace

const TrashKind& trashKind(TrashCategory category) {
    // Rows must follow the order of the TrashCategory enumerators, because the category's value is
    // the index: archive is 3 and picks the fourth row, with score 80. A kind added in the middle
    // needs its row at the same place.
    static const std::array<TrashKind, 12> kinds = {{
        {45, "Application", "Application", "macwindow"},
        {75, "Screenshot", "Screenshot", "camera.viewfinder"},
        {80, "Regenerable installer", "Installer", "shippingbox"},
        {80, "Regenerable archive", "Archive", "doc.zipper"},
        {30, "Personal image", "Image", "photo"},
        {30, "Personal video", "Video", "film"},
        {30, "Personal audio", "Audio", "music.note"},
        {30, "Personal document", "Document", "doc.text"},
        {80, "Developer build output", "Developer", "chevron.left.forwardslash.chevron.right"},
        {50, std::nullopt, "Folder", "folder"},
        {50, std::nullopt, "Symlink", "link"},
        {50, std::nullopt, "Other", "doc"},
    }};
    return kinds[static_cast<std::size_t>(category)];
}

TrashCategory Categorizer::categorize(std::string_view name, bool isDirectory, bool isSymlink) {
    if (isSymlink) return TrashCategory::symlink;
    // Most names are plain ASCII without a folder separator: decided without copying them, by one
    // look-up of the extension. Lower-casing a name leaves its dots and slashes where they were.
    if (text::isASCII(name) && name.find('/') == std::string_view::npos) {
        std::array<char, 16> buffer;
        const std::string_view extension = asciiLowercasedExtension(name, buffer);
        // Neither route asks for a folder here, so a plain file named "Tool.app" counts as an
        // application too.
        if (extension == "app") return TrashCategory::application;
        // Compares the whole name, so it must not depend on the extension: ".git" has none by the
        // rule above, yet a folder of that name is found here. A plain file named "Pods" goes on
        // and ends as other.
        if (isDirectory && contains(developerFolderNames, text::lowercased(name))) return TrashCategory::developer;
        if (!extension.empty()) {
            const auto kind = extensionKinds().find(extension);
            if (kind != extensionKinds().end()) {
                // Only image names pay for a lower-cased copy here; "Screen Shot 1.PNG" becomes a
                // screenshot and "cat.png" stays an image.
                if (kind->second == TrashCategory::image && isScreenshotName(text::lowercased(name)))
                    return TrashCategory::screenshot;
                return kind->second;
            }
        }
        return isDirectory ? TrashCategory::folder : TrashCategory::other;
    }
    // Names with non-ASCII characters or a slash come here, where the extension is taken from the
    // fully lower-cased name.
    const std::string lowerName = text::lowercased(name);
    const std::string extension = paths::pathExtension(lowerName);
    if (extension == "app") return TrashCategory::application;
    if (isDirectory && contains(developerFolderNames, lowerName)) return TrashCategory::developer;
    if (!extension.empty()) {
        if (contains(developerExtensions, extension)) return TrashCategory::developer;
        // Must come before the plain image test below, which would otherwise claim every
        // screenshot.
        if (contains(imageExtensions, extension) && isScreenshotName(lowerName)) return TrashCategory::screenshot;
        if (contains(installerExtensions, extension)) return TrashCategory::installer;
        if (contains(archiveExtensions, extension)) return TrashCategory::archive;
        if (contains(imageExtensions, extension)) return TrashCategory::image;
        if (contains(videoExtensions, extension)) return TrashCategory::video;
        if (contains(audioExtensions, extension)) return TrashCategory::audio;
        if (contains(documentExtensions, extension)) return TrashCategory::document;
    }
    return isDirectory ? TrashCategory::folder : TrashCategory::other;
}

}  // namespace corvanta
