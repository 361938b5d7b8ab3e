/*
 * Checks the basic file helpers: atomic writing, reading with a size cap, a stream buffer with the
 * same cap, lock files and creating nested folders. Both ways of reading refuse folders and pipes
 * and hold to the cap even when a file doesn't report its size. readFile returns its error
 * directly, whereas the stream buffer keeps it for the caller to fetch after reading. Most
 * failures are checked by their exact errno code.
 */
#include "platform/foundation/FileIO.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <istream>
#include <iterator>
#include <optional>
#include <utility>
#include <string>

#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

TEST(AtomicWrite, ReplacesContentAndLeavesNoTemporaryFile) {
    TemporaryFolder folder;
    const std::string path = folder.path() + "/state.json";
    ASSERT_TRUE(writeFileAtomically(path, "first"));
    // The replacement also sets the mode, so the file ends up as 0600 whatever the first write
    // gave it.
    ASSERT_TRUE(writeFileAtomically(path, "second", 0600));
    EXPECT_EQ(readFile(path, 100).value(), "second");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"state.json"});
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST(AtomicWrite, FailsIntoAMissingFolder) {
    TemporaryFolder folder;
    const auto written = writeFileAtomically(folder.path() + "/missing/state.json", "x");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().code, ENOENT);
}

TEST(ReadFile, EnforcesTheSizeCap) {
    TemporaryFolder folder;
    ASSERT_TRUE(writeFileAtomically(folder.path() + "/f", std::string(10, 'x')));
    // The cap is inclusive: ten bytes are refused at 9 and read in full at 10.
    EXPECT_EQ(readFile(folder.path() + "/f", 9).error().code, EFBIG);
    EXPECT_EQ(readFile(folder.path() + "/f", 10).value().size(), 10u);
    EXPECT_EQ(readFile(folder.path(), 10).error().code, EISDIR);
    // Nothing ever writes to this pipe, so a blocking open would hang; it has to be refused as not
    // being a regular file.
    ASSERT_EQ(::mkfifo((folder.path() + "/pipe").c_str(), 0600), 0);
    EXPECT_EQ(readFile(folder.path() + "/pipe", 10).error().code, EINVAL);
}

TEST(ReadFile, ReadsWholeFilesWhetherOrNotTheyReportTheirSize) {
    TemporaryFolder folder;
    std::string large(200'000, '\0');
    // The letters repeat every 26 bytes, so a block that is lost, repeated or out of place is
    // likely to change the text.
    for (std::size_t index = 0; index < large.size(); ++index) large[index] = static_cast<char>('a' + index % 26);
    ASSERT_TRUE(writeFileAtomically(folder.path() + "/large", large));
    EXPECT_EQ(readFile(folder.path() + "/large", large.size()).value(), large);
    ASSERT_TRUE(writeFileAtomically(folder.path() + "/empty", ""));
    EXPECT_EQ(readFile(folder.path() + "/empty", 10).value(), "");

    // Process files report a size of zero; their content is read to its end, within the cap.
    std::ifstream stream("/proc/self/cmdline", std::ios::binary);
    const std::string commandLine{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    // Also keeps the size() - 1 below from wrapping round to a huge cap.
    ASSERT_FALSE(commandLine.empty());
    EXPECT_EQ(readFile("/proc/self/cmdline", 1 << 20).value(), commandLine);
    // With a reported size of zero, a check made before reading would let this through; the cap
    // has to be applied to the bytes actually read.
    EXPECT_EQ(readFile("/proc/self/cmdline", commandLine.size() - 1).error().code, EFBIG);
}

// What a stream over the buffer reads, and the buffer's failure after it.
std::pair<std::string, std::optional<Errno>> streamed(const std::string& path, std::size_t maxBytes) {
    // The stream keeps a pointer to the buffer, so the buffer is declared first and outlives it.
    // The failure is asked for after the text has been read to its end, since going over the cap
    // may show only then.
    FileInputBuffer file(path, maxBytes);
    std::istream stream(&file);
    std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    return {std::move(text), file.failure()};
}

TEST(FileInputBufferTest, StreamsTheWholeFileWithinTheCapAndFailsBeyondIt) {
    TemporaryFolder folder;
    std::string large(200'000, '\0');
    for (std::size_t index = 0; index < large.size(); ++index) large[index] = static_cast<char>('a' + index % 26);
    ASSERT_TRUE(writeFileAtomically(folder.path() + "/large", large));
    EXPECT_EQ(streamed(folder.path() + "/large", large.size()), std::make_pair(large, std::optional<Errno>()));
    // Just the failure is compared, because text may already have been delivered before the cap
    // was reached.
    EXPECT_EQ(streamed(folder.path() + "/large", large.size() - 1).second, Errno{EFBIG});
    ASSERT_TRUE(writeFileAtomically(folder.path() + "/empty", ""));
    // An empty file fits even a cap of zero.
    EXPECT_EQ(streamed(folder.path() + "/empty", 0), std::make_pair(std::string(), std::optional<Errno>()));

    // To a reader of the stream, a file that can't be opened looks like an empty one; failure() is
    // what tells them apart.
    EXPECT_EQ(streamed(folder.path() + "/missing", 10), std::make_pair(std::string(), std::optional(Errno{ENOENT})));
    EXPECT_EQ(streamed(folder.path(), 10).second, Errno{EISDIR});
    ASSERT_EQ(::mkfifo((folder.path() + "/pipe").c_str(), 0600), 0);
    EXPECT_EQ(streamed(folder.path() + "/pipe", 10).second, Errno{EINVAL});

    // A file that reports no size is held to the cap as it is read.
    std::ifstream stream("/proc/self/cmdline", std::ios::binary);
    const std::string commandLine{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    EXPECT_EQ(streamed("/proc/self/cmdline", commandLine.size()).first, commandLine);
    EXPECT_EQ(streamed("/proc/self/cmdline", commandLine.size() - 1).second, Errno{EFBIG});
}

TEST(FileLockTest, CreatesTheLockFile0600AndRefusesALink) {
    TemporaryFolder folder;
    const std::string lockPath = folder.path() + "/.lock";
    ::umask(022);
    {
        auto lock = FileLock::acquire(lockPath);
        ASSERT_TRUE(lock);
    }
    struct stat info {};
    ASSERT_EQ(::stat(lockPath.c_str(), &info), 0);
    // A umask of 022 would turn a requested 0666 into 0644, so 0600 must come from the lock
    // itself.
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    // The link leads to a valid lock file that was locked without trouble above, so the refusal is
    // due to the link and not to its target.
    ASSERT_EQ(::symlink(lockPath.c_str(), (folder.path() + "/link").c_str()), 0);
    EXPECT_FALSE(FileLock::acquire(folder.path() + "/link"));
}

TEST(FileLockTest, TryingWhileHeldFailsWithoutWaitingUntilReleased) {
    TemporaryFolder folder;
    const std::string lockPath = folder.path() + "/.lock";
    auto held = FileLock::acquire(lockPath);
    ASSERT_TRUE(held);
    // Both locks are asked for by the same process, so they must belong to the open file and not
    // to the process; POSIX record locks would let the second one through.
    const auto busy = FileLock::tryAcquire(lockPath);
    ASSERT_FALSE(busy);
    EXPECT_EQ(busy.error().code, EWOULDBLOCK);

    held.value().release();
    // Releasing also gives up the descriptor, leaving -1 in its place.
    EXPECT_EQ(held.value().fd(), -1);
    EXPECT_TRUE(FileLock::tryAcquire(lockPath));
}

TEST(CreateDirectoriesTest, CreatesAncestorsAndAcceptsExisting) {
    TemporaryFolder folder;
    const std::string deep = folder.path() + "/a/b/c";
    ASSERT_TRUE(createDirectories(deep, 0700));
    // Repeating the call on a path that exists succeeds, but only for folders: a file in that
    // place gives ENOTDIR.
    ASSERT_TRUE(createDirectories(deep, 0700));
    ASSERT_TRUE(writeFileAtomically(folder.path() + "/file", ""));
    EXPECT_EQ(createDirectories(folder.path() + "/file").error().code, ENOTDIR);
}

}  // namespace
}  // namespace corvanta
