/*
 * Splits, joins and normalises paths as text, and converts them to and from file URLs. The path
 * functions look at the string alone, except that standardizing a relative path asks for the
 * current folder; fromPath also asks the file system whether the path is a folder. Trailing
 * slashes are trimmed by one shared helper, so "/a/b/" and "/a/b" split alike and the root stays
 * "/". A FileURL made from a path or a string holds decoded text without a trailing slash, and a
 * separate flag brings the slash back in absoluteString.
 */
#include "platform/foundation/FileURL.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>

namespace corvanta {
namespace paths {
namespace {

std::string_view trimmedTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

// The last component as a part of `path`, so that asking for an extension copies nothing else.
std::string_view lastComponent(std::string_view path) {
    path = trimmedTrailingSlashes(path);
    if (path == "/") return path;
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// If the folder cannot be told, for instance because it was deleted, the root stands in, so that
// standardizing still gives an absolute path.
std::string currentFolder() {
    std::array<char, PATH_MAX> buffer{};
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) return "/";
    return buffer.data();
}

}  // namespace

std::string lastPathComponent(std::string_view path) { return std::string(lastComponent(path)); }

std::string pathExtension(std::string_view path) {
    const std::string_view last = lastComponent(path);
    const auto dot = last.rfind('.');
    // A leading dot marks a hidden file, not an extension: ".profile" has none, while "a.tar.gz"
    // has "gz". "name." also gives an empty one.
    if (dot == std::string_view::npos || dot == 0) return "";
    return std::string(last.substr(dot + 1));
}

std::string deletingLastPathComponent(std::string_view path) {
    path = trimmedTrailingSlashes(path);
    if (path == "/") return "/";
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return "";
    if (slash == 0) return "/";
    // Trimming again handles doubled slashes: "/a//b" is cut to "/a/" and then to "/a".
    return std::string(trimmedTrailingSlashes(path.substr(0, slash)));
}

std::string deletingPathExtension(std::string_view path) {
    const std::string extension = pathExtension(path);
    const std::string_view trimmed = trimmedTrailingSlashes(path);
    if (extension.empty()) return std::string(trimmed);
    // The extra 1 is the dot: "a.tar.gz" loses 2 + 1 characters and becomes "a.tar". A name ending
    // in a bare dot has an empty extension and keeps the dot.
    return std::string(trimmed.substr(0, trimmed.size() - extension.size() - 1));
}

std::string appendingPathComponent(std::string_view path, std::string_view component) {
    path = trimmedTrailingSlashes(path);
    while (!component.empty() && component.front() == '/') component.remove_prefix(1);
    std::string result;
    result.reserve(path.size() + 1 + component.size());
    result += path;
    if (component.empty()) return result;
    // An empty base gets no slash, so "" with "b" stays the relative "b", and "/" with "b" gives
    // "/b". Slashes leading the component were dropped, so "/a" with "/b/" gives "/a/b" and not
    // "/b".
    if (!result.empty() && result.back() != '/') result += '/';
    result += component;
    result.resize(trimmedTrailingSlashes(result).size());
    return result;
}

// The root is a component of its own and empty pieces are skipped: "/a//b/" gives "/", "a", "b".
std::vector<std::string> pathComponents(std::string_view path) {
    std::vector<std::string> components;
    if (!path.empty() && path.front() == '/') components.emplace_back("/");
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto end = path.find('/', start);
        const auto piece = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!piece.empty()) components.emplace_back(piece);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return components;
}

namespace {

// Absolute, with no empty, "." or ".." component and no trailing slash: standardizing changes nothing.
bool isStandardized(std::string_view path) {
    if (path == "/") return true;
    if (path.empty() || path.front() != '/' || path.back() == '/') return false;
    for (std::size_t start = 1; start <= path.size();) {
        const auto end = std::min(path.find('/', start), path.size());
        const auto component = path.substr(start, end - start);
        if (component.empty() || component == "." || component == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

// Works on the text without resolving links: "/a/./b/../c" becomes "/a/c" even where "b" is a link
// leading elsewhere. An empty path gives the current folder.
std::string standardized(std::string_view path) {
    if (isStandardized(path)) return std::string(path);
    std::string absolute = (!path.empty() && path.front() == '/') ? std::string(path)
                                                                   : appendingPathComponent(currentFolder(), path);
    std::vector<std::string> kept;
    for (const auto& component : pathComponents(absolute)) {
        if (component == "/" || component == ".") continue;
        if (component == "..") {
            // A ".." at the root has nothing to remove and is dropped, so "/../a" gives "/a".
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(component);
    }
    std::string result;
    for (const auto& component : kept) result += "/" + component;
    return result.empty() ? "/" : result;
}

bool hasPathPrefix(std::string_view path, std::string_view prefix) {
    prefix = trimmedTrailingSlashes(prefix);
    if (path == prefix) return true;
    if (prefix == "/") return !path.empty() && path.front() == '/';
    // The prefix must end at a component boundary: "/a" is a prefix of "/a/b" but not of "/ab".
    // The comparison is textual, so "." and ".." in either path are not resolved.
    return path.size() > prefix.size() && path.substr(0, prefix.size()) == prefix && path[prefix.size()] == '/';
}

}  // namespace paths

namespace {

// The percent sign, "?" and "#" are missing here, so they get encoded and a name holding them
// survives the way through fromString. The slash is kept as the separator.
bool isAllowedInPath(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '-': case '.': case '_': case '~': case '!': case '$': case '&': case '\'': case '(':
        case ')': case '*': case '+': case ',': case ';': case '=': case ':': case '@': case '/':
            return true;
        default:
            return false;
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string percentEncode(std::string_view text, bool (*keptAsIs)(unsigned char)) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char ch : text) {
        // Without the unsigned type, bytes from 0x80 up could be negative and index outside
        // `digits`. The byte 0xC3 gives 12 and 3, hence "%C3".
        const auto c = static_cast<unsigned char>(ch);
        if (keptAsIs(c)) {
            encoded += ch;
        } else {
            encoded += '%';
            encoded += digits[c >> 4];
            encoded += digits[c & 0xF];
        }
    }
    return encoded;
}

std::string percentEncodePath(std::string_view path) { return percentEncode(path, isAllowedInPath); }

std::optional<std::string> percentDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // Both digits must lie within the text, so "%4" at the end is refused. "%41" gives 4 * 16
        // + 1 = 65, the letter "A".
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

FileURL FileURL::fromPath(std::string path) {
    struct stat info {};
    // stat follows links, so a link to a folder counts as a folder; a path that leads nowhere does
    // not.
    const bool directory = ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return {std::move(path), directory};
}

std::optional<FileURL> FileURL::fromString(std::string_view text) {
    constexpr std::string_view scheme = "file://";
    if (text.size() < scheme.size() || text.substr(0, scheme.size()) != scheme) return std::nullopt;
    std::string_view rest = text.substr(scheme.size());
    if (rest.rfind("localhost/", 0) == 0) rest.remove_prefix(std::string_view("localhost").size());
    if (rest.empty() || rest.front() != '/') return std::nullopt;
    // Checked before decoding, so that "%3F" remains a valid part of a file name while a bare "?"
    // is refused.
    if (rest.find_first_of("?#") != std::string_view::npos) return std::nullopt;
    auto decoded = percentDecode(rest);
    // An encoded null byte would end the path early in system calls that take C strings.
    if (!decoded || decoded->find('\0') != std::string::npos) return std::nullopt;
    // Here the trailing slash alone marks a folder; the file system is not asked, unlike in
    // fromPath.
    const bool directory = decoded->size() > 1 && decoded->back() == '/';
    while (decoded->size() > 1 && decoded->back() == '/') decoded->pop_back();
    return FileURL{std::move(*decoded), directory};
}

std::string FileURL::absoluteString() const {
    std::string text = "file://" + percentEncodePath(path);
    // The root already ends in a slash and gets no second one.
    if (isDirectory && text.back() != '/') text += '/';
    return text;
}

FileURL FileURL::deletingLastPathComponent() const {
    return {paths::deletingLastPathComponent(path), true};
}

FileURL FileURL::appending(std::string_view component, bool directory) const {
    return {paths::appendingPathComponent(path, component), directory};
}

}  // namespace corvanta
