/*
 * Basic readers for /proc: one recognises process numbers among entry names, one collects them
 * from an open folder, and one splits a process file into its NUL-separated entries. Failures come
 * back as an absent value, so an empty list means that the read worked and found nothing to
 * return.
 */
#include "platform/workspace/ProcessFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "platform/foundation/UniqueFd.h"

namespace corvanta {

std::optional<int> processNumber(std::string_view name) {
    int value = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
    // The whole name must be a positive number that fits an int: "12a", "0" and "-5" are refused.
    if (error != std::errc{} || end != name.data() + name.size() || value <= 0) return std::nullopt;
    return value;
}

std::optional<std::vector<int>> processNumbers(const DirStream& stream) {
    std::vector<int> numbers;
    for (;;) {
        // readdir returns null both at the end and on failure, and only errno tells them apart, so
        // it is cleared before each call.
        errno = 0;
        const dirent* entry = ::readdir(stream.get());
        if (!entry) break;
        if (const auto number = processNumber(entry->d_name)) numbers.push_back(*number);
    }
    if (errno != 0) return std::nullopt;
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::optional<std::vector<std::string>> processFileEntries(int folderFd, const std::string& path,
                                                           std::size_t maxBytes) {
    const UniqueFd fd(::openat(folderFd, path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    while (bytes.size() < maxBytes) {
        const std::size_t wanted = std::min(sizeof buffer, maxBytes - bytes.size());
        const ssize_t n = ::read(fd.get(), buffer, wanted);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        bytes.append(buffer, static_cast<std::size_t>(n));
        // A process file gives all it holds up to the size asked for, so a shorter read is its end.
        if (static_cast<std::size_t>(n) < wanted) break;
    }
    // At exactly the limit the last entry may be cut, so all after the last NUL goes: with a limit
    // of 5, "ab", NUL, "cd" keeps 3 bytes. Without any NUL, rfind gives npos, adding 1 wraps to 0
    // and everything is erased.
    if (bytes.size() == maxBytes) bytes.erase(bytes.rfind('\0') + 1);
    std::vector<std::string> entries;
    for (std::size_t start = 0; start < bytes.size();) {
        // A last entry without a closing NUL is kept when the file ended below the limit. Two NULs
        // in a row give an empty entry, which preserves empty arguments.
        const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
        entries.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

}  // namespace corvanta
