#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvanta {

// Path-string rules of the platform's path APIs, on plain '/'-separated UTF-8 strings.
// Trailing slashes are ignored; a component's extension follows its last '.', unless that '.' starts it.
namespace paths {

std::string lastPathComponent(std::string_view path);
std::string pathExtension(std::string_view path);
std::string deletingLastPathComponent(std::string_view path);
std::string deletingPathExtension(std::string_view path);
std::string appendingPathComponent(std::string_view path, std::string_view component);
// Components without the empty ones; an absolute path starts with "/".
std::vector<std::string> pathComponents(std::string_view path);
// Lexical standardisation: drops "." and empty components, folds "..", drops a trailing slash.
// Relative paths are first made absolute against the current folder.
std::string standardized(std::string_view path);
// True when `path` equals `prefix` or lies below it (component-wise, case-sensitive).
bool hasPathPrefix(std::string_view path, std::string_view prefix);

}  // namespace paths

// A file URL: an absolute path plus whether it names a folder, as the platform keeps it.
struct FileURL {
    std::string path;
    bool isDirectory = false;

    static FileURL file(std::string path) { return {std::move(path), false}; }
    static FileURL directory(std::string path) { return {std::move(path), true}; }
    // Asks the disk whether the path is a folder (following links), as the platform does.
    static FileURL fromPath(std::string path);
    // Parses "file://" + percent-encoded absolute path; a trailing "/" marks a folder.
    static std::optional<FileURL> fromString(std::string_view text);

    // "file://" + percent-encoded path, with a trailing "/" for folders.
    std::string absoluteString() const;

    std::string lastPathComponent() const { return paths::lastPathComponent(path); }
    std::string pathExtension() const { return paths::pathExtension(path); }
    FileURL deletingLastPathComponent() const;
    FileURL appending(std::string_view component, bool isDirectory = false) const;
    FileURL standardized() const { return {paths::standardized(path), isDirectory}; }

    // Identity is the path; the folder flag is a hint.
    friend bool operator==(const FileURL& a, const FileURL& b) { return a.path == b.path; }
    friend auto operator<=>(const FileURL& a, const FileURL& b) { return a.path <=> b.path; }
};

// Every byte that `keptAsIs` refuses becomes "%XX" (upper-case hex).
std::string percentEncode(std::string_view text, bool (*keptAsIs)(unsigned char));
std::string percentEncodePath(std::string_view path);
std::optional<std::string> percentDecode(std::string_view text);

}  // namespace corvanta
