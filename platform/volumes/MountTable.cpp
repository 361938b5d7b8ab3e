/*
 * Turns the text of a mountinfo table into MountEntry values, one line at a time. readMountTable
 * fetches the text under a size cap and hands it to parseMountInfo, which cuts it into lines and
 * keeps those parsedLine accepts. A line is split on spaces before its escapes are decoded, so an
 * escaped space inside a path cannot shift the fields after it. The split pieces are views into
 * the caller's text; strings are made only for fields that are decoded or stored.
 */
#include "platform/volumes/MountTable.h"

#include <sys/sysmacros.h>

#include <charconv>

#include "platform/foundation/FileIO.h"

namespace corvanta {
namespace {

// Adjacent separators give empty pieces ("a,,b" gives "a", "", "b") and an empty text gives one
// empty piece, so the result is never empty. The pieces must not outlive the text.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (;;) {
        const auto end = text.find(separator);
        pieces.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return pieces;
        text.remove_prefix(end + 1);
    }
}

bool isNumber(std::string_view text) {
    unsigned long long value = 0;
    // from_chars stops at the first character it cannot use, so the end is compared too: "12x" is
    // refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

std::optional<unsigned int> parsedNumber(std::string_view text) {
    unsigned int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "MAJOR:MINOR"
std::optional<dev_t> parsedDevice(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto major = parsedNumber(text.substr(0, colon));
    const auto minor = parsedNumber(text.substr(colon + 1));
    if (!major || !minor) return std::nullopt;
    return makedev(*major, *minor);
}

bool isOctalDigit(char c) { return c >= '0' && c <= '7'; }

// Decodes "\ooo" escapes; a backslash without three octal digits stays as it is.
std::optional<std::string> unescaped(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The last digit sits at i + 3, which must still be inside the text. "\040" gives 0 * 64 +
        // 4 * 8 + 0 = 32, a space.
        if (text[i] == '\\' && i + 3 < text.size() && isOctalDigit(text[i + 1]) && isOctalDigit(text[i + 2]) &&
            isOctalDigit(text[i + 3])) {
            const int value = (text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0');
            // Three octal digits reach 511, more than one byte holds, and a NUL would cut the path
            // short in C calls.
            if (value == 0 || value > 0xFF) return std::nullopt;
            result += static_cast<char>(value);
            i += 3;
        } else {
            result += text[i];
        }
    }
    return result;
}

bool hasReadOnlyOption(std::string_view options) {
    for (const auto option : split(options, ','))
        if (option == "ro") return true;
    return false;
}

// "ID PARENT MAJ:MIN ROOT MOUNTPOINT OPTIONS [TAG...] - TYPE SOURCE SUPEROPTIONS"
std::optional<MountEntry> parsedLine(std::string_view line) {
    const auto parts = split(line, ' ');
    // Fields 0 to 5 are fixed and any number of tags may follow, so the search for "-" starts at
    // 6. Without tags the "-" is at 6 itself.
    std::size_t separator = 6;
    while (separator < parts.size() && parts[separator] != "-") ++separator;
    // Type, source and super options must follow the separator. This also refuses short lines and
    // lines without a "-", which makes the fixed indexes below valid.
    if (separator + 3 >= parts.size()) return std::nullopt;
    const auto device = parsedDevice(parts[2]);
    if (!isNumber(parts[0]) || !isNumber(parts[1]) || !device) return std::nullopt;
    auto root = unescaped(parts[3]);
    auto mountPoint = unescaped(parts[4]);
    auto source = unescaped(parts[separator + 2]);
    if (!root || !mountPoint || !source || mountPoint->empty() || mountPoint->front() != '/') return std::nullopt;
    const std::string_view type = parts[separator + 1];
    if (type.empty()) return std::nullopt;
    return MountEntry{
        .root = *std::move(root),
        .mountPoint = *std::move(mountPoint),
        .fileSystemType = std::string(type),
        .source = *std::move(source),
        .isReadOnly = hasReadOnlyOption(parts[5]) || hasReadOnlyOption(parts[separator + 3]),
        .device = *device,
    };
}

}  // namespace

std::vector<MountEntry> parseMountInfo(std::string_view text) {
    std::vector<MountEntry> entries;
    // Only accepted entries count towards the cap; skipped lines do not.
    while (!text.empty() && entries.size() < maxMountEntries) {
        const auto newline = text.find('\n');
        const std::string_view line = text.substr(0, newline);
        if (auto entry = parsedLine(line)) entries.push_back(*std::move(entry));
        if (newline == std::string_view::npos) break;
        text.remove_prefix(newline + 1);
    }
    return entries;
}

std::optional<std::vector<MountEntry>> readMountTable(const std::string& path) {
    auto text = readFile(path, maxMountTableBytes);
    if (!text) return std::nullopt;
    return parseMountInfo(text.value());
}

}  // namespace corvanta
