#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "platform/foundation/FileIO.h"
#include "platform/foundation/UniqueFd.h"

namespace corvanta {

// Reads the entries of an open folder straight from its descriptor, through a buffer the caller
// lends: a walk of many small folders reuses one buffer per depth and costs no more than the reads
// themselves (a directory stream would allocate, stat and query each folder first). Entries come in
// the file system's order, as readdir gives them.
class DirectoryReader {
public:
    // Takes over `folder` (opened with O_DIRECTORY). The buffer must outlive the reader and is not
    // to be used by another reader meanwhile.
    DirectoryReader(UniqueFd folder, std::span<char> buffer) : folder_(std::move(folder)), buffer_(buffer) {}

    int fd() const { return folder_.get(); }
    // The next entry's name, "." and ".." left out, valid until the next call; null at the end or
    // when the folder cannot be read further.
    const char* next();
    // Why next() ended before the folder's end (a read that failed, or a malformed record); none
    // when it reached the end.
    std::optional<Errno> failure() const { return failure_; }

private:
    bool refill();
    const char* malformed();

    UniqueFd folder_;
    std::span<char> buffer_;
    std::size_t filled_ = 0;
    std::size_t offset_ = 0;
    std::optional<Errno> failure_;
};

}  // namespace corvanta
