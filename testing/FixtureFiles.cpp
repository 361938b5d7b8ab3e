/*
 * Writes files, folders, links and dates to disk for fixtures. The file and link builders call
 * `makeParent` first, and optional dates go through `setModified`. Failures end in `refuse`, which
 * throws with the step, the path and the system's reason.
 */
#include "testing/FixtureFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/foundation/FileIO.h"
#include "platform/foundation/FileURL.h"
#include "platform/foundation/UniqueFd.h"

namespace corvanta::fixture {
namespace {

[[noreturn]] void refuse(const std::string& step, const std::string& path, int code) {
    throw std::runtime_error("fixture: cannot " + step + " " + path + ": " + std::strerror(code));
}

void makeParent(const std::string& path) {
    const auto made = createDirectories(paths::deletingLastPathComponent(path));
    if (!made) refuse("create the folder of", path, made.error().code);
}

}  // namespace

void writeFile(const std::string& path, const std::string& bytes, std::optional<Date> modified) {
    makeParent(path);
    // A plain write without syncing: fixtures of thousands of files stay quick to build.
    const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!fd) refuse("create", path, errno);
    // A write may take only part of the bytes, so the loop goes on from where it stopped; an
    // interrupted call is repeated.
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t n = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) refuse("write", path, errno);
        written += static_cast<std::size_t>(n);
    }
    // Set after the last write, since writing moves the modification date.
    if (modified) setModified(path, *modified);
}

void makeFolder(const std::string& path, std::optional<Date> modified) {
    const auto made = createDirectories(path);
    if (!made) refuse("create", path, made.error().code);
    // Only the last folder is dated, not the parents created on the way. Adding an entry to it
    // later moves its date again.
    if (modified) setModified(path, *modified);
}

void makeSymlink(const std::string& path, const std::string& target) {
    makeParent(path);
    if (::symlink(target.c_str(), path.c_str()) != 0) refuse("link", path, errno);
}

void setModified(const std::string& path, Date modified) {
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
    timespec time{};
    time.tv_sec = static_cast<time_t>(nanoseconds / 1'000'000'000);
    time.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
    // Division rounds toward zero, but the nanoseconds must lie between 0 and 999'999'999. For 1.5
    // seconds before the epoch, -1 and -500'000'000 become -2 and 500'000'000.
    if (time.tv_nsec < 0) {
        time.tv_sec -= 1;
        time.tv_nsec += 1'000'000'000;
    }
    const timespec times[2] = {time, time};
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) refuse("date", path, errno);
}

}  // namespace corvanta::fixture
