#pragma once

#include <sys/types.h>

#include <chrono>
#include <compare>
#include <cstddef>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

#include "platform/foundation/Result.h"
#include "platform/foundation/UniqueFd.h"

namespace corvanta {

// An errno value carried as a failure.
struct Errno {
    int code = 0;
    friend bool operator==(Errno, Errno) = default;
};

// Something exists at the path, following links, as the platform's existence check does.
bool pathExists(const std::string& path);

// Reads a whole regular file of at most maxBytes (EFBIG beyond that).
Result<std::string, Errno> readFile(const std::string& path, std::size_t maxBytes);
// The same for a path relative to the open folder `folder`.
Result<std::string, Errno> readFileAt(int folder, const char* relativePath, std::size_t maxBytes);

// A regular file read front to back through a small buffer, for decoders that take a stream, so
// that no copy of the whole file is made. The stream ends early, with failure() set, when the file
// cannot be opened or read, is not a regular file, or holds more than maxBytes. Not copied or moved:
// the stream reading it points into it.
class FileInputBuffer final : public std::streambuf {
public:
    FileInputBuffer(const std::string& path, std::size_t maxBytes);
    FileInputBuffer(const FileInputBuffer&) = delete;
    FileInputBuffer& operator=(const FileInputBuffer&) = delete;

    const std::optional<Errno>& failure() const { return failure_; }

protected:
    int_type underflow() override;

private:
    static constexpr std::size_t chunkBytes = 64 * 1024;
    UniqueFd fd_;
    std::size_t remaining_ = 0;  // bytes still allowed
    std::optional<Errno> failure_;
    std::unique_ptr<char[]> chunk_;
};

// The file-system object a path leads to, links followed.
struct ResolvedIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    friend auto operator<=>(const ResolvedIdentity&, const ResolvedIdentity&) = default;
};
// Absent when the path leads nowhere.
std::optional<ResolvedIdentity> resolvedIdentity(const std::string& path);
// Both paths lead to one object (however they are spelt, through whatever links).
bool leadToSameItem(const std::string& a, const std::string& b);

// Replaces `path` so that readers see the old or the new content, never a mix: a temporary file
// created exclusively in the same folder, written, synced, then renamed over the target. The
// temporary file is locked (flock) from its creation until it has taken the target's place.
Result<Done, Errno> writeFileAtomically(const std::string& path, const std::string& bytes, mode_t mode = 0644);
// Whether `name` is one writeFileAtomically gives the temporary file of a file named `targetName`:
// "." + target + "." + six letters or digits.
bool isAtomicWriteTemporaryName(std::string_view name, std::string_view targetName);

// Renames a file that exists but cannot be read out of the way before a new one takes its place:
// "<path>.unreadable-<UTC date and time>", then "-2", "-3", ... and never over another file.
// A file that is already gone counts as set aside.
Result<Done, Errno> setUnreadableFileAside(const std::string& path);

// Creates a folder and its missing ancestors; existing folders are left as they are.
Result<Done, Errno> createDirectories(const std::string& path, mode_t mode = 0755);

// An exclusive advisory lock on a lock file, held until the value is dropped or released.
class FileLock {
public:
    // Opens (creating with mode 0600, never following a link) and waits for the exclusive lock.
    static Result<FileLock, Errno> acquire(const std::string& lockPath);
    // The same without waiting: EWOULDBLOCK while someone else holds the lock.
    static Result<FileLock, Errno> tryAcquire(const std::string& lockPath);
    // Waits at most `wait` for the lock: EWOULDBLOCK when someone else held it all that time.
    static Result<FileLock, Errno> acquireWithin(const std::string& lockPath, std::chrono::milliseconds wait);

    FileLock(FileLock&& other) noexcept = default;
    FileLock& operator=(FileLock&& other) noexcept;
    ~FileLock() { release(); }

    // -1 once released.
    int fd() const { return fd_.get(); }
    // Unlocks before closing, so a descriptor inherited by a child cannot keep the lock; safe to
    // call more than once.
    void release();

private:
    explicit FileLock(UniqueFd fd) : fd_(std::move(fd)) {}
    static Result<FileLock, Errno> lock(const std::string& lockPath, int operation);
    UniqueFd fd_;
};

}  // namespace corvanta
