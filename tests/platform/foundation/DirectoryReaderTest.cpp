/*
 * Checks DirectoryReader, which hands out entry names one at a time through a buffer supplied by
 * the caller. The results are compared with listDirectory, and the end of a folder is told apart
 * from a failure.
 */
#include "platform/foundation/DirectoryReader.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/foundation/DirectoryListing.h"
#include "platform/foundation/FileIO.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

std::vector<std::string> readAll(const std::string& folder, std::size_t bufferBytes) {
    std::vector<char> buffer(bufferBytes);
    // A failed open puts -1 into the reader, which then ends at once, so this helper can't tell a
    // missing folder from an empty one.
    DirectoryReader reader(UniqueFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), buffer);
    std::vector<std::string> names;
    while (const char* name = reader.next()) names.emplace_back(name);
    // The reader promises no order; sorting std::string compares bytes, which matches the order of
    // listDirectory.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DirectoryReader, GivesEveryEntryButDotAndDotDotAcrossManyReads) {
    const TemporaryFolder folder;
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(writeFileAtomically(folder.path() + "/entry " + std::to_string(i) + " \u00e9", ""));
    ASSERT_TRUE(createDirectories(folder.path() + "/.hidden folder"));
    // A small buffer holds a few entries per read, so reading resumes many times.
    EXPECT_EQ(readAll(folder.path(), 512), listDirectory(folder.path()).value());
    // The buffer size must change nothing but the number of reads.
    EXPECT_EQ(readAll(folder.path(), 32 * 1024), listDirectory(folder.path()).value());
}

TEST(DirectoryReader, EndsAtOnceForAnEmptyFolderOrAnUnopenedOneWhichItReportsAsAFailure) {
    const TemporaryFolder folder;
    EXPECT_TRUE(readAll(folder.path(), 1024).empty());
    EXPECT_TRUE(readAll(folder.path() + "/missing", 1024).empty());

    std::vector<char> buffer(1024);
    DirectoryReader empty(UniqueFd(::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), buffer);
    EXPECT_EQ(empty.next(), nullptr);
    EXPECT_EQ(empty.failure(), std::nullopt);
    DirectoryReader unopened(UniqueFd(), buffer);
    // A null name means either the end or an error, so a caller has to ask failure() afterwards.
    EXPECT_EQ(unopened.next(), nullptr);
    EXPECT_EQ(unopened.failure(), Errno{EBADF});
}

}  // namespace
}  // namespace corvanta
