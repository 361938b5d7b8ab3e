#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/FileIO.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/UniqueFd.h"

namespace corvanta {

struct DirectoryListingOptions {
    bool skipHiddenItems = false;  // hidden = the name starts with "."
    // More entries than this (counted after skipping) fail with E2BIG, without listing them all.
    std::size_t maxEntries = std::numeric_limits<std::size_t>::max();
};

// The names of a folder's immediate entries ("." and ".." left out), sorted by name in byte
// order so that listing order is the same on every run. A link to a folder is followed.
Result<std::vector<std::string>, Errno> listDirectory(const std::string& path, DirectoryListingOptions options = {});
// The same from a folder already open, read from where the stream stands to its end.
Result<std::vector<std::string>, Errno> listDirectory(const DirStream& stream, DirectoryListingOptions options = {});

// An entry with the kind the listing records for it, so that telling folders apart costs no stat
// where the file system records kinds. A link is never a folder.
struct ListedEntry {
    enum class Kind { folder, other, unknown };
    std::string name;
    Kind kind = Kind::unknown;
};
// The entries of a folder already open, in the order listDirectory gives their names.
Result<std::vector<ListedEntry>, Errno> listDirectoryEntries(const DirStream& stream, DirectoryListingOptions options = {});

// The entries of a folder held in one buffer, in the order listDirectory gives their names: a
// folder of many entries costs a few allocations rather than one per name.
class ListedNames {
public:
    std::size_t size() const { return entries_.size(); }
    // The name at `index`; a zero byte follows it, so that its data() serves as a C string.
    std::string_view name(std::size_t index) const {
        return std::string_view(bytes_).substr(entries_[index].start, entries_[index].length);
    }
    ListedEntry::Kind kind(std::size_t index) const { return entries_[index].kind; }

private:
    friend Result<ListedNames, Errno> listNames(const DirStream& stream, DirectoryListingOptions options);

    struct Entry {
        std::size_t start;  // in bytes_
        std::uint32_t length;
        ListedEntry::Kind kind;
    };
    std::string bytes_;
    std::vector<Entry> entries_;
};
// The entries of a folder already open, read from where the stream stands to its end.
Result<ListedNames, Errno> listNames(const DirStream& stream, DirectoryListingOptions options = {});
// The names of the folder's entries that are not hidden, in the same order; none when it cannot be listed.
std::vector<std::string> visibleEntries(const std::string& path);

}  // namespace corvanta
