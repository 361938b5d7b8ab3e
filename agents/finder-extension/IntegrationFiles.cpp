/*
 * Builds the text of three file-manager actions from one executable path, writes or removes them,
 * and checks whether they are in place. Installing and checking share the same text builders, so
 * any change to a builder makes existing files count as not installed until they are written
 * again. The path passes through a different chain of escapes for each format. Two of the files
 * are replaced or deleted whole, while the Thunar file is read, stripped of our block and then
 * extended or written back.
 */
#include "agents/finder-extension/IntegrationFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/foundation/FileURL.h"
#include "platform/foundation/HomeFolder.h"

namespace corvanta::IntegrationFiles {
namespace {

constexpr std::size_t maxActionsFileBytes = 4 * 1024 * 1024;
constexpr const char* uniqueID = "com.dwo.corvanta.FinderExtension";

std::string folderFromEnvironment(const char* name, const char* fallbackBelowHome) {
    const char* value = std::getenv(name);
    // An unset, empty or relative value falls back to the folder below home.
    if (value != nullptr && value[0] == '/') return value;
    return paths::appendingPathComponent(homeFolder(), fallbackBelowHome);
}

bool hasControlCharacters(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

// The program of a desktop entry's Exec key. It is quoted only when it holds a character the
// desktop-entry rules reserve (Debian 12's xdg-open cannot start a quoted program); the quoting
// rule escapes " ` $ \ with a backslash, the key's string rule then doubles every backslash, and
// a percent sign is always doubled.
std::string desktopExecArgument(const std::string& argument) {
    // For example, /opt/50% off/x holds a space and becomes "/opt/50%% off/x", while /opt/x is
    // written without quotes.
    constexpr std::string_view reserved = " \t\n\r\"'\\<>~|&;$*?#()`";
    const bool quoted = argument.find_first_of(reserved) != std::string::npos;
    std::string written = quoted ? "\"" : "";
    for (char c : argument) {
        // No test of quoted is needed here, as a backslash is itself reserved. Each one becomes
        // four: the string rule halves them to two, and the quoting rule reads those as one.
        if (c == '\\') {
            written += "\\\\\\\\";
        } else if (quoted && (c == '"' || c == '`' || c == '$')) {
            written += "\\\\";
            written += c;
        } else if (c == '%') {
            written += "%%";
        } else {
            written += c;
        }
    }
    return quoted ? written + "\"" : written;
}

std::string shellQuoted(const std::string& argument) {
    std::string quoted = "'";
    // A single quote cannot be escaped inside single quotes, so the string is closed, an escaped
    // quote added and the string reopened: it's becomes 'it'\''s'.
    for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string xmlEscaped(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&apos;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

std::string dolphinServiceMenu(const std::string& executable) {
    return "[Desktop Entry]\nType=Service\nMimeType=inode/directory;\nActions=uninstallWithCorvanta;\n"
           "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\nX-KDE-Priority=TopLevel\n\n"
           "[Desktop Action uninstallWithCorvanta]\nName=" + std::string(menuTitle) +
           "\nIcon=user-trash\nExec=" + desktopExecArgument(executable) + " %F\n";
}

std::string nautilusScript(const std::string& executable) {
    return "#!/bin/sh\n# Hands the selected application to Corvanta.\nexec " + shellQuoted(executable) + " \"$@\"\n";
}

std::string thunarAction(const std::string& executable) {
    return "<action>\n\t<icon>user-trash</icon>\n\t<name>" + std::string(menuTitle) + "</name>\n\t<unique-id>" +
           uniqueID + "</unique-id>\n\t<command>" + xmlEscaped(thunarCommand(executable)) + "</command>\n\t<description>Hands the selected application to Corvanta for review</description>\n"
           "\t<patterns>*.app;*.APP</patterns>\n\t<directories/>\n</action>\n";
}

// The file without our action block (found by its unique identifier); unchanged when it has none.
std::string withoutOurAction(std::string text) {
    const auto marker = text.find(std::string("<unique-id>") + uniqueID + "</unique-id>");
    if (marker == std::string::npos) return text;
    // The nearest opening tag before the marker and the nearest closing tag after it bound our
    // block, so actions on either side stay.
    const auto start = text.rfind("<action>", marker);
    const auto end = text.find("</action>", marker);
    if (start == std::string::npos || end == std::string::npos) return text;
    auto stop = end + std::string_view("</action>").size();
    // The line break written after the block goes with it, so installing and then removing gives
    // back the earlier text exactly. The comparison with the default actions depends on that.
    if (stop < text.size() && text[stop] == '\n') ++stop;
    return text.erase(start, stop - start);
}

Result<std::optional<std::string>, Errno> readIfPresent(const std::string& path) {
    auto bytes = readFile(path, maxActionsFileBytes);
    if (!bytes) {
        // Just a missing file counts as absent. Other errors are passed on, so a file that exists
        // but cannot be read is not taken for an empty one and overwritten.
        if (bytes.error().code == ENOENT) return std::optional<std::string>{};
        return fail(bytes.error());
    }
    return std::optional<std::string>(std::move(bytes).value());
}

Result<Done, Errno> writeFile(const std::string& path, const std::string& contents, mode_t mode) {
    if (auto made = createDirectories(paths::deletingLastPathComponent(path)); !made) return fail(made.error());
    return writeFileAtomically(path, contents, mode);
}

Result<Done, Errno> removeFile(const std::string& path) {
    if (std::remove(path.c_str()) != 0 && errno != ENOENT) return fail(Errno{errno});
    return Done{};
}

// What Thunar shows without a uca.xml of the user's own: the system's, else no actions.
std::string defaultThunarActions(const Folders& folders) {
    for (const std::string& folder : folders.configDirs) {
        const auto text = readIfPresent(folder + "/Thunar/uca.xml");
        // A system file that cannot be read is passed over like a missing one, and the next folder
        // is tried.
        if (text && text.value()) return *text.value();
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n</actions>\n";
}

// A uca.xml we cannot place our block into safely (no closing tag) is left alone.
Result<Done, Errno> changeThunarActions(const Folders& folders, const std::optional<std::string>& executable) {
    const std::string path = thunarActionsPath(folders);
    auto current = readIfPresent(path);
    if (!current) return fail(current.error());
    // Removing with no user file present must not create one from the defaults.
    if (!current.value() && !executable) return Done{};
    const std::string text = current.value().value_or(defaultThunarActions(folders));
    // Our old block is taken out before a new one goes in, so installing again replaces it, even
    // when the executable has moved.
    const std::string stripped = withoutOurAction(text);
    if (!executable) {
        // Without a block of ours the user's file is not rewritten.
        if (stripped == text) return Done{};
        // Nothing of the user's own is left: Thunar goes back to the system's actions.
        if (stripped == defaultThunarActions(folders)) return removeFile(path);
        return writeFile(path, stripped, 0644);
    }
    // The position is searched in the stripped text, since removing a block shifts what follows
    // it. Using the last closing tag puts our action after the user's.
    const auto closing = stripped.rfind("</actions>");
    if (closing == std::string::npos) return fail(Errno{EINVAL});
    std::string updated = stripped;
    updated.insert(closing, thunarAction(*executable));
    return writeFile(path, updated, 0644);
}

bool fileHolds(const std::string& path, const std::string& expected, bool executable) {
    struct stat info {};
    // lstat does not follow links, so a link to a file with the right contents still counts as not
    // installed.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (executable && (info.st_mode & S_IXUSR) == 0) return false;
    const auto bytes = readFile(path, maxActionsFileBytes);
    return bytes && bytes.value() == expected;
}

}  // namespace

Folders Folders::current() {
    // Relative entries are not valid and are skipped, as the XDG base-directory rules say.
    std::vector<std::string> configDirs;
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    // An empty variable counts as unset.
    std::string_view list = dirs != nullptr && dirs[0] != '\0' ? dirs : "/etc/xdg";
    while (!list.empty()) {
        // The last entry has no colon, so its end is the end of the list. "/a:b:/c" yields "/a"
        // and "/c".
        const std::size_t colon = std::min(list.find(':'), list.size());
        if (list.substr(0, colon).starts_with('/')) configDirs.emplace_back(list.substr(0, colon));
        // Clamped because removing more characters than the view holds is undefined, which would
        // happen after the last entry.
        list.remove_prefix(std::min(colon + 1, list.size()));
    }
    return {folderFromEnvironment("XDG_DATA_HOME", ".local/share"), folderFromEnvironment("XDG_CONFIG_HOME", ".config"),
            std::move(configDirs)};
}

std::string dolphinServiceMenuPath(const Folders& folders) {
    return folders.dataHome + "/kio/servicemenus/" + uniqueID + ".desktop";
}
std::string nautilusScriptPath(const Folders& folders) {
    return folders.dataHome + "/nautilus/scripts/" + menuTitle;
}
std::string thunarActionsPath(const Folders& folders) { return folders.configHome + "/Thunar/uca.xml"; }

std::string thunarCommand(const std::string& executable) {
    std::string command;
    // Percent signs are doubled after quoting, and the final %F is added outside the loop so that
    // it stays a code: /opt/50% off/x gives '/opt/50%% off/x' %F.
    for (char c : shellQuoted(executable)) command += c == '%' ? std::string("%%") : std::string(1, c);
    return command + " %F";
}

Result<Done, Errno> install(const Folders& folders, const std::string& executable) {
    // Checked before the first write, so a refused path leaves all three files as they were. The
    // path must be absolute, as the actions may run from any folder.
    if (executable.empty() || executable.front() != '/' || hasControlCharacters(executable)) return fail(Errno{EINVAL});
    // The executable bit set here is also demanded by installedFor(). A failure in a later step
    // leaves the earlier files in place, and calling again rewrites them.
    if (auto done = writeFile(dolphinServiceMenuPath(folders), dolphinServiceMenu(executable), 0755); !done) return done;
    if (auto done = writeFile(nautilusScriptPath(folders), nautilusScript(executable), 0755); !done) return done;
    return changeThunarActions(folders, executable);
}

Result<Done, Errno> remove(const Folders& folders) {
    if (auto done = removeFile(dolphinServiceMenuPath(folders)); !done) return done;
    if (auto done = removeFile(nautilusScriptPath(folders)); !done) return done;
    return changeThunarActions(folders, std::nullopt);
}

bool installedFor(const Folders& folders, const std::string& executable) {
    if (!fileHolds(dolphinServiceMenuPath(folders), dolphinServiceMenu(executable), true)) return false;
    if (!fileHolds(nautilusScriptPath(folders), nautilusScript(executable), true)) return false;
    const auto actions = readFile(thunarActionsPath(folders), maxActionsFileBytes);
    // The whole block is looked for, not just its identifier, so an action for another executable
    // path does not count.
    return actions && actions.value().find(thunarAction(executable)) != std::string::npos;
}

}  // namespace corvanta::IntegrationFiles
