/*
 * Reads files within a size limit, replaces them by rename, creates folders and takes flock locks.
 * Whole reads and the stream buffer share one opening step, which checks type and size on the open
 * descriptor, so the file examined is the file read even if the path is replaced meanwhile. Writes
 * go to a locked temporary file beside the target, and the rename is what makes the new content
 * visible. Failures carry errno, which is therefore captured before a cleanup call such as unlink
 * or close can change it.
 */
#include "platform/foundation/FileIO.h"

#include <fcntl.h>
#include <sys/file.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/foundation/Date.h"
#include "platform/foundation/FileURL.h"
#include "platform/foundation/PieceWriting.h"

namespace corvanta {
namespace {

Failure<Errno> lastError() { return fail(Errno{errno}); }

// When this many names are taken, setting a file aside gives up with EEXIST.
constexpr int maximumAsideAttempts = 100;

// "20261216T090243Z": the time of day without characters that file managers treat specially.
std::string compactUTCTimestamp(Date date) {
    std::string text = formatISO8601(date);
    std::erase_if(text, [](char c) { return c == '-' || c == ':'; });
    return text;
}

// write may take only part of the bytes, so the rest is offered again from where it stopped. Empty
// input succeeds without a call.
Result<Done, Errno> writeAll(int fd, std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        written += static_cast<std::size_t>(n);
    }
    return Done{};
}

struct OpenedFile {
    UniqueFd fd;
    std::size_t reportedSize = 0;
};

// A regular file opened for reading, refused when it reports more than maxBytes.
Result<OpenedFile, Errno> openRegularFile(int folder, const char* relativePath, std::size_t maxBytes) {
    // Non-blocking, so a named pipe in place of a file cannot stall the reader.
    UniqueFd fd(::openat(folder, relativePath, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) return lastError();
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return lastError();
    // Opening a folder for reading succeeds, so it has to be refused here. EISDIR sets it apart
    // from pipes and devices, which give EINVAL.
    if (!S_ISREG(info.st_mode)) return fail(Errno{S_ISDIR(info.st_mode) ? EISDIR : EINVAL});
    const auto reportedSize = static_cast<std::size_t>(info.st_size);
    if (reportedSize > maxBytes) return fail(Errno{EFBIG});
    return OpenedFile{std::move(fd), reportedSize};
}

}  // namespace

Result<std::string, Errno> readFile(const std::string& path, std::size_t maxBytes) {
    return readFileAt(AT_FDCWD, path.c_str(), maxBytes);
}

// The limit is checked against the reported size and again against the bytes received, because the
// file may grow in between.
Result<std::string, Errno> readFileAt(int folder, const char* relativePath, std::size_t maxBytes) {
    auto opened = openRegularFile(folder, relativePath, maxBytes);
    if (!opened) return fail(opened.error());
    const UniqueFd fd = std::move(opened.value().fd);
    const std::size_t reportedSize = opened.value().reportedSize;
    std::string bytes;
    if (reportedSize > 0) {
        // Asking for a byte more than the reported size: a regular file's read stops short only
        // at its end, so one read usually fetches it all.
        bytes.resize(reportedSize + 1);
        ssize_t n = 0;
        do {
            n = ::read(fd.get(), bytes.data(), bytes.size());
        } while (n < 0 && errno == EINTR);
        if (n < 0) return lastError();
        bytes.resize(static_cast<std::size_t>(n));
        // With a reported size of 100, 101 bytes are asked for. Exactly 100 means the end was
        // reached; 101 means the file grew and fewer that it shrank, and both go on to the loop
        // below, which continues from the current offset.
        if (bytes.size() == reportedSize) return bytes;
        if (bytes.size() > maxBytes) return fail(Errno{EFBIG});
    }
    // A file that changed since, or reports no size (as /proc files do), is read to its end.
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        if (n == 0) break;
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) return fail(Errno{EFBIG});
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

// A failed open is only recorded: no characters are buffered, so the first read reaches underflow,
// which reports the end of the stream.
FileInputBuffer::FileInputBuffer(const std::string& path, std::size_t maxBytes) {
    auto opened = openRegularFile(AT_FDCWD, path.c_str(), maxBytes);
    if (!opened) {
        failure_ = opened.error();
        return;
    }
    fd_ = std::move(opened.value().fd);
    remaining_ = maxBytes;
    chunk_ = std::make_unique_for_overwrite<char[]>(chunkBytes);
}

// The stream calls this when the current chunk is used up. Each call replaces the chunk, so
// earlier characters cannot be reached by going back.
FileInputBuffer::int_type FileInputBuffer::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    // A failure is final. Without this, another call after an over-limit read would go on handing
    // out bytes from further into the file.
    if (failure_) return traits_type::eof();
    ssize_t n = 0;
    do {
        // A byte beyond the allowance tells a file that grew past it from one that ends there.
        n = ::read(fd_.get(), chunk_.get(), remaining_ < chunkBytes ? remaining_ + 1 : chunkBytes);
    } while (n < 0 && errno == EINTR);
    if (n < 0) failure_ = Errno{errno};
    if (n <= 0) return traits_type::eof();
    // With 10 bytes still allowed, up to 11 are asked for. Ten or fewer are handed on; 11 mean the
    // file is too long, and nothing of that chunk reaches the stream.
    if (static_cast<std::size_t>(n) > remaining_) {
        failure_ = Errno{EFBIG};
        return traits_type::eof();
    }
    remaining_ -= static_cast<std::size_t>(n);
    setg(chunk_.get(), chunk_.get(), chunk_.get() + n);
    return traits_type::to_int_type(*gptr());
}

Result<Done, Errno> setUnreadableFileAside(const std::string& path) {
    const std::string base = path + ".unreadable-" + compactUTCTimestamp(std::chrono::system_clock::now());
    for (int attempt = 1; attempt <= maximumAsideAttempts; ++attempt) {
        const std::string aside = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        // RENAME_NOREPLACE makes the check for a taken name and the rename one step. If two
        // processes pick the same name within a second, the later one gets EEXIST and tries the
        // name ending in "-2".
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0 || errno == ENOENT) {
            return Done{};
        }
        if (errno != EEXIST) return lastError();
    }
    return fail(Errno{EEXIST});
}

Result<Done, Errno> writeFileAtomically(const std::string& path, const std::string& bytes, mode_t mode) {
    // The string is captured by reference and written as one piece; it is used only until this
    // call returns.
    return writeFileAtomically(path, [&bytes](const PieceWriter& write) { return write(bytes); }, mode);
}

Result<Done, Errno> writeFileAtomically(const std::string& path, const std::function<bool(const PieceWriter&)>& produce,
                                        mode_t mode) {
    const std::string folder = paths::deletingLastPathComponent(path);
    // The temporary file sits in the target's folder because rename works only within one file
    // system. For "/a/b.txt" the template is "/a/.b.txt.XXXXXX".
    std::string temporary = paths::appendingPathComponent(folder, "." + paths::lastPathComponent(path) + ".XXXXXX");
    // mkostemp writes the chosen letters into `temporary` itself, so from here on the string is
    // the real name that the rename and the cleanup need.
    UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd) return lastError();
    // Locked for as long as it is ours, so that a sweep of what killed writers left never takes it.
    // One a sweep locked first is the sweep's to remove.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return lastError();
    auto removeTemporary = [&] { ::unlink(temporary.c_str()); };
    int writeError = 0;
    const PieceWriter write = [&](std::string_view piece) {
        // The first write error is kept, and later pieces are refused without being written.
        if (writeError != 0) return false;
        const auto written = writeAll(fd.get(), piece);
        if (!written) writeError = written.error().code;
        return writeError == 0;
    };
    // The steps stop at the first failure. mkostemp creates the file with mode 0600, and fchmod
    // sets the requested mode regardless of the umask. A `produce` that returns false without a
    // write error gives ECANCELED. Syncing before the rename keeps a crash from leaving the
    // target's name on content that was never stored.
    int error = 0;
    if (::fchmod(fd.get(), mode) != 0)
        error = errno;
    else if (!produce(write))
        error = writeError != 0 ? writeError : ECANCELED;
    else if (::fsync(fd.get()) != 0)
        error = errno;
    if (error != 0) {
        removeTemporary();
        return fail(Errno{error});
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        removeTemporary();
        return fail(Errno{error});
    }
    // Syncing the folder makes the rename itself last through a crash. Its failure is not
    // reported, as the new content is already in place. A bare file name has an empty folder part,
    // hence ".".
    UniqueFd directory(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory) ::fsync(directory.get());
    return Done{};
}

bool isAtomicWriteTemporaryName(std::string_view name, std::string_view targetName) {
    constexpr std::size_t randomLength = 6;  // mkostemp's "XXXXXX"
    // For the target "a.txt" the name must have 5 + 2 + 6 = 13 characters, as ".a.txt.Ab3xYz" has,
    // with the second dot at index 6. Checking the length first keeps the later indexes in range.
    if (name.size() != targetName.size() + 2 + randomLength || !name.starts_with('.') ||
        name.substr(1, targetName.size()) != targetName || name[targetName.size() + 1] != '.')
        return false;
    return std::ranges::all_of(name.substr(targetName.size() + 2), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

Result<Done, Errno> createDirectories(const std::string& path, mode_t mode) {
    std::string partial;
    for (const auto& component : paths::pathComponents(path)) {
        // "/a/b" is built up as "/", "/a", "/a/b", with one mkdir for each. The mode given is
        // still reduced by the umask.
        partial = component == "/" ? "/" : paths::appendingPathComponent(partial, component);
        if (::mkdir(partial.c_str(), mode) == 0 || errno == EEXIST) continue;
        return lastError();
    }
    // mkdir reports EEXIST for a plain file as well, so the finished path is checked to be a
    // folder. A link to a folder passes, since stat follows it.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return lastError();
    if (!S_ISDIR(info.st_mode)) return fail(Errno{ENOTDIR});
    return Done{};
}

Result<FileLock, Errno> FileLock::lock(const std::string& lockPath, int operation) {
    UniqueFd fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) return lastError();
    // A signal may interrupt the wait, which then starts again. With LOCK_NB in `operation`, a
    // lock held elsewhere returns EWOULDBLOCK at once.
    while (::flock(fd.get(), operation) != 0) {
        if (errno != EINTR) return lastError();
    }
    return FileLock(std::move(fd));
}

Result<FileLock, Errno> FileLock::acquire(const std::string& lockPath) { return lock(lockPath, LOCK_EX); }

Result<FileLock, Errno> FileLock::tryAcquire(const std::string& lockPath) {
    return lock(lockPath, LOCK_EX | LOCK_NB);
}

Result<FileLock, Errno> FileLock::acquireWithin(const std::string& lockPath, std::chrono::milliseconds wait) {
    UniqueFd fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) return lastError();
    // flock has no timed wait: try again at growing intervals until the deadline.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::milliseconds(1);
    // The pauses run 1, 2, 4, 8 and then 10 ms, the last one cut to the time left so that a final
    // try follows it. A wait of zero still makes one try.
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return lastError();
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return fail(Errno{EWOULDBLOCK});
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(10));
    }
    return FileLock(std::move(fd));
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    // The lock held so far is released before the other is taken over; without the check,
    // assigning a lock to itself would drop it.
    if (this != &other) {
        release();
        fd_ = std::move(other.fd_);
    }
    return *this;
}

void FileLock::release() {
    if (!fd_.valid()) return;
    (void)::flock(fd_.get(), LOCK_UN);
    fd_.reset();
}

// Any failure of stat reads as absent, including a dangling link or a folder that may not be
// searched.
bool pathExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::optional<ResolvedIdentity> resolvedIdentity(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    // An inode number is unique only within its device, so both are needed. Hard links to one file
    // compare equal.
    return ResolvedIdentity{info.st_dev, info.st_ino};
}

bool leadToSameItem(const std::string& a, const std::string& b) {
    // Two missing paths do not count as the same item: an absent first identity already gives
    // false.
    const auto first = resolvedIdentity(a);
    return first && first == resolvedIdentity(b);
}

}  // namespace corvanta
