/*
 * Checks both listing calls on one prepared folder: listDirectory, which takes a path and gives
 * names, and listDirectoryEntries, which takes an open stream and also gives each entry's kind.
 * Both sort by name and accept the option to skip hidden items, and failures come back as errno
 * codes.
 */
#include "platform/foundation/DirectoryListing.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/foundation/FileIO.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

class DirectoryListingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The names are picked for sorting: in byte order capitals come before the underscore,
        // which comes before small letters, and "é" is last because its UTF-8 bytes are above all
        // of ASCII. The nested folder made below would show up as "inner" if a listing descended.
        for (const char* name : {"b", "B", "_x", ".hidden", "é", "a b", "Z", ".DS_Store"}) {
            ASSERT_TRUE(writeFileAtomically(folder.path() + "/" + name, ""));
        }
        ASSERT_TRUE(createDirectories(folder.path() + "/sub/inner"));
    }
    TemporaryFolder folder;
};

TEST_F(DirectoryListingTest, SortsNamesInByteOrderWithoutDescending) {
    EXPECT_EQ(listDirectory(folder.path()).value(),
              (std::vector<std::string>{".DS_Store", ".hidden", "B", "Z", "_x", "a b", "b", "sub", "é"}));
}

TEST_F(DirectoryListingTest, SkipsHiddenItemsOnRequest) {
    EXPECT_EQ(listDirectory(folder.path(), {.skipHiddenItems = true}).value(),
              (std::vector<std::string>{"B", "Z", "_x", "a b", "b", "sub", "é"}));
}

TEST_F(DirectoryListingTest, RefusesMoreEntriesThanTheCap) {
    // Seven entries remain once the two hidden ones are skipped, so a cap of 7 is just enough and
    // hidden items don't count towards it. With 6 the call fails outright instead of returning a
    // shortened list.
    EXPECT_EQ(listDirectory(folder.path(), {.skipHiddenItems = true, .maxEntries = 7}).value().size(), 7u);
    EXPECT_EQ(listDirectory(folder.path(), {.skipHiddenItems = true, .maxEntries = 6}).error().code, E2BIG);
}

TEST_F(DirectoryListingTest, EntriesComeInNameOrderWithTheirKind) {
    // The link points at a folder but must not be reported as one, which is why the folders below
    // contain just "sub".
    ASSERT_EQ(::symlink("sub", (folder.path() + "/linked").c_str()), 0);
    const DirStream stream = DirStream::fromFd(UniqueFd(::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    ASSERT_TRUE(stream);
    const auto entries = listDirectoryEntries(stream, {.skipHiddenItems = true});
    ASSERT_TRUE(entries);
    std::vector<std::string> names;
    std::vector<std::string> folders;
    for (const ListedEntry& entry : entries.value()) {
        names.push_back(entry.name);
        // A file system that records no kinds leaves every entry unknown; this one records them.
        EXPECT_NE(entry.kind, ListedEntry::Kind::unknown) << entry.name;
        if (entry.kind == ListedEntry::Kind::folder) folders.push_back(entry.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"B", "Z", "_x", "a b", "b", "linked", "sub", "é"}));
    EXPECT_EQ(folders, std::vector<std::string>{"sub"});
}

TEST_F(DirectoryListingTest, FailsForMissingFoldersAndFiles) {
    EXPECT_EQ(listDirectory(folder.path() + "/missing").error().code, ENOENT);
    EXPECT_EQ(listDirectory(folder.path() + "/b").error().code, ENOTDIR);
}

}  // namespace
}  // namespace corvanta
