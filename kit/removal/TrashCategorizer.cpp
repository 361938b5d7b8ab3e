/*
 * Sorts a Trash entry into a category by its name and two flags, without touching the disk, and
 * maps a category to its fixed row of data. The name is lowercased once and compared with the
 * tables below; the first test that matches decides, so the order of the tests is part of the
 * result.
 */
#include "kit/removal/TrashCategorizer.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "platform/foundation/FileURL.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {
namespace {

// Entries in these tables must be lower case and carry no dot, because they are compared whole
// with the extension of a lowercased name.
constexpr std::string_view installerExtensions[] = {"dmg", "pkg", "mpkg", "iso"};
constexpr std::string_view archiveExtensions[] = {"zip", "tar", "gz", "tgz", "bz2", "xz", "7z", "rar", "zst", "cpgz"};
constexpr std::string_view imageExtensions[] = {"png",  "jpg",  "jpeg", "gif", "heic", "heif", "tiff",
                                   "tif",  "bmp",  "webp", "svg", "raw",  "cr2",  "nef"};
constexpr std::string_view videoExtensions[] = {"mov", "mp4", "m4v", "avi", "mkv", "webm", "mpg", "mpeg", "wmv"};
constexpr std::string_view audioExtensions[] = {"mp3", "m4a", "wav", "aac", "flac", "aiff", "aif", "ogg", "opus"};
constexpr std::string_view documentExtensions[] = {"pdf", "doc",  "docx", "xls", "xlsx", "ppt", "pptx", "pages",
                                      "numbers", "key", "txt", "md", "rtf", "rtfd", "csv", "epub"};
constexpr std::string_view developerExtensions[] = {"o", "a", "xcresult", "dsym"};
// Compared with a folder's whole lowercased name, so "Pods" matches and "Pods-old" does not.
constexpr std::string_view developerFolderNames[] = {"node_modules", "pods",   "deriveddata", ".build",
                                        "__pycache__",  ".git",   ".gradle",     "carthage"};
constexpr std::string_view screenshotPrefixes[] = {"screenshot", "screen shot", "cleanshot"};

bool contains(std::span<const std::string_view> names, std::string_view value) { return std::ranges::find(names, value) != names.end(); }

}  // namespace

const TrashKind& trashKind(TrashCategory category) {
    // The category's numeric value is the index, so the rows must follow the order of the
    // enumerators, and a new category needs its row at the same position. The table is static,
    // which keeps the returned reference valid after the call.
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

TrashCategory Categorizer::categorize(const std::string& name, bool isDirectory, bool isSymlink) {
    // Comes before any look at the name: a link called "photo.png" is a symlink, not an image.
    if (isSymlink) return TrashCategory::symlink;
    const std::string lowerName = text::lowercased(name);
    const std::string extension = paths::pathExtension(lowerName);
    if (extension == "app") return TrashCategory::application;
    // Stands outside the extension tests because a name such as "node_modules" has no extension.
    // The flag keeps a plain file of that name out.
    if (isDirectory && contains(developerFolderNames, lowerName)) return TrashCategory::developer;
    if (!extension.empty()) {
        if (contains(developerExtensions, extension)) return TrashCategory::developer;
        // Has to precede the plain image test, which would otherwise claim every screenshot.
        // "Screenshot 1.png" ends here, while "Screenshot.pdf" has no image extension and goes on
        // to become a document.
        if (contains(imageExtensions, extension) &&
            std::ranges::any_of(screenshotPrefixes, [&](std::string_view prefix) { return lowerName.starts_with(prefix); }))
            return TrashCategory::screenshot;
        if (contains(installerExtensions, extension)) return TrashCategory::installer;
        if (contains(archiveExtensions, extension)) return TrashCategory::archive;
        if (contains(imageExtensions, extension)) return TrashCategory::image;
        if (contains(videoExtensions, extension)) return TrashCategory::video;
        if (contains(audioExtensions, extension)) return TrashCategory::audio;
        if (contains(documentExtensions, extension)) return TrashCategory::document;
    }
    // Reached with no extension or an unlisted one. A folder with a listed extension has already
    // returned, so "Notes.rtfd" is a document even when it is a directory.
    return isDirectory ? TrashCategory::folder : TrashCategory::other;
}

}  // namespace corvanta
