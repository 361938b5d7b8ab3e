/*
 * Lists a folder as plain names, as names with kinds, or as a compact ListedNames. The work is
 * done in listNames: it reserves room, reads the stream, appends each name to one buffer, and
 * sorts small records that point into it. The other forms open the folder where needed and copy
 * that result into separate strings. Errors are passed on as errno values except in
 * visibleEntries, which gives an empty list instead.
 */
#include "platform/foundation/DirectoryListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>

#include "platform/foundation/LargePages.h"
#include "platform/foundation/UniqueFd.h"
#include "platform/text/ByteOrder.h"

namespace corvanta {
namespace {

// Hands each entry but "." and ".." (and, if asked, hidden ones) to `add`, to the stream's end.
template <typename Add>
Result<Done, Errno> readEntries(const DirStream& stream, DirectoryListingOptions options, Add add) {
    std::size_t count = 0;
    for (;;) {
        // readdir returns null both at the end and on failure; only errno, cleared beforehand,
        // tells them apart.
        errno = 0;
        const dirent* entry = ::readdir(stream.get());
        if (!entry) {
            if (errno != 0) return fail(Errno{errno});
            return Done{};
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (options.skipHiddenItems && name.front() == '.') continue;
        // Checked before counting: with a limit of 2, two entries succeed and a third fails.
        if (count == options.maxEntries) return fail(Errno{E2BIG});
        ++count;
        add(*entry);
    }
}

// A link has a type of its own and so counts as other; unknown means the caller must find out for
// itself.
ListedEntry::Kind kindOf(const dirent& entry) {
    return entry.d_type == DT_DIR       ? ListedEntry::Kind::folder
           : entry.d_type == DT_UNKNOWN ? ListedEntry::Kind::unknown
                                        : ListedEntry::Kind::other;
}

// Room for the names of the open folder `fd`, from its size where the file system reports one: a
// folder's records hold each name with more than a zero byte, at least twelve bytes each (ext4's
// smallest), so its size bounds both. Room reserved and never written costs no memory.
template <typename Entries>
void reserveForFolder(int fd, std::size_t maxEntries, std::string& bytes, Entries& entries) {
    constexpr std::uint64_t largestReservation = std::uint64_t{64} << 20;
    constexpr std::uint64_t smallestRecord = 12;
    struct stat info {};
    // The reservation is only a hint, so when the size is unavailable the buffers simply grow as
    // they fill.
    if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_size <= 0) return;
    // A reported size of 4096 reserves 4096 bytes and 341 records, or `maxEntries` records if that
    // is fewer.
    const std::uint64_t size = std::min(static_cast<std::uint64_t>(info.st_size), largestReservation);
    bytes.reserve(static_cast<std::size_t>(size));
    expectFilledWhole(bytes);
    entries.reserve(std::min<std::size_t>(static_cast<std::size_t>(size / smallestRecord), maxEntries));
}

}  // namespace

Result<std::vector<std::string>, Errno> listDirectory(const std::string& path, DirectoryListingOptions options) {
    // O_DIRECTORY makes opening anything but a folder fail here rather than at the first read.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return fail(Errno{errno});
    const DirStream stream = DirStream::fromFd(std::move(fd));
    if (!stream) return fail(Errno{errno});
    return listDirectory(stream, options);
}

Result<std::vector<std::string>, Errno> listDirectory(const DirStream& stream, DirectoryListingOptions options) {
    const auto listed = listNames(stream, options);
    if (!listed) return fail(listed.error());
    std::vector<std::string> names;
    names.reserve(listed.value().size());
    for (std::size_t index = 0; index < listed.value().size(); ++index) names.emplace_back(listed.value().name(index));
    return names;
}

Result<std::vector<ListedEntry>, Errno> listDirectoryEntries(const DirStream& stream, DirectoryListingOptions options) {
    const auto listed = listNames(stream, options);
    if (!listed) return fail(listed.error());
    std::vector<ListedEntry> entries;
    entries.reserve(listed.value().size());
    for (std::size_t index = 0; index < listed.value().size(); ++index)
        entries.push_back({std::string(listed.value().name(index)), listed.value().kind(index)});
    return entries;
}

Result<ListedNames, Errno> listNames(const DirStream& stream, DirectoryListingOptions options) {
    ListedNames listed;
    reserveForFolder(::dirfd(stream.get()), options.maxEntries, listed.bytes_, listed.entries_);
    const auto read = readEntries(stream, options, [&](const dirent& entry) {
        const std::string_view name = entry.d_name;
        // The record is added before the name, while the buffer's size is still the name's start:
        // "a" then "bc" start at 0 and 2. Offsets stay valid when the buffer reallocates, as
        // pointers would not.
        listed.entries_.push_back({listed.bytes_.size(), static_cast<std::uint32_t>(name.size()), kindOf(entry)});
        listed.bytes_.append(name).push_back('\0');
    });
    // A failure midway discards what was read, so a partial list is not mistaken for a whole one.
    if (!read) return fail(read.error());
    // Only the records are rearranged; the name bytes stay in reading order, where the offsets
    // expect them.
    text::arrange(listed.entries_,
                  text::byteOrder(listed.size(), [&](std::size_t index) { return listed.name(index); }));
    return listed;
}

std::vector<std::string> visibleEntries(const std::string& path) {
    // The caller cannot tell a folder that failed to list from an empty one.
    return listDirectory(path, {.skipHiddenItems = true}).valueOr({});
}

}  // namespace corvanta
