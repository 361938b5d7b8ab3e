/*
 * Checks the identity that ties a record to one item on disk: its device, file number and file
 * type. The tests compare values read from disk with lstat, write and read the JSON form, and then
 * look at how a new FileFinding obtains its identity. An item that cannot be examined yields no
 * identity and not an error.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "kit/records/DiskIdentity.h"
#include "kit/records/FileFinding.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

TEST(DiskIdentityTest, TakesTheEntryItselfWithoutFollowingALink) {
    TemporaryFolder folder;
    const std::string file = folder.path() + "/data file";
    const std::string link = folder.path() + "/link";
    std::ofstream(file) << "x";
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);

    const auto fileIdentity = DiskIdentity::current(FileURL::file(file));
    const auto linkIdentity = DiskIdentity::current(FileURL::file(link));
    const auto folderIdentity = DiskIdentity::current(FileURL::directory(folder.path()));
    ASSERT_TRUE(fileIdentity && linkIdentity && folderIdentity);
    // These are the type bits of st_mode without the permissions: 0x8000 for a regular file,
    // 0xA000 for a symbolic link and 0x4000 for a directory. Following the link would give 0x8000
    // for it too.
    EXPECT_EQ(fileIdentity->fileType, 32768u);
    EXPECT_EQ(linkIdentity->fileType, 40960u);
    EXPECT_EQ(folderIdentity->fileType, 16384u);
    EXPECT_NE(fileIdentity->fileNumber, linkIdentity->fileNumber);

    struct stat info {};
    ASSERT_EQ(::lstat(file.c_str(), &info), 0);
    EXPECT_EQ(fileIdentity->fileNumber, info.st_ino);
    // The device is kept in 32 bits whatever the width of st_dev, so the expected value needs the
    // same cast.
    EXPECT_EQ(fileIdentity->device, static_cast<std::uint32_t>(info.st_dev));
}

TEST(DiskIdentityTest, IsAbsentForAnItemThatCannotBeExamined) {
    TemporaryFolder folder;
    EXPECT_EQ(DiskIdentity::current(FileURL::file(folder.path() + "/missing")), std::nullopt);
    // Here the parent folder is missing as well, a different path to the same empty result.
    EXPECT_EQ(DiskIdentity::current(FileURL::file(folder.path() + "/missing/below")), std::nullopt);
}

// 0x80000001 is 2147483649 unsigned; as a signed 32-bit number it would be stored as -2147483647.
TEST(DiskIdentityTest, ADeviceWithTheTopBitSetIsStoredUnsigned) {
    const DiskIdentity identity{.device = 0x80000001u, .fileNumber = 12, .fileType = 0x8000};
    const Json stored = identity;
    EXPECT_EQ(stored.dump(), R"({"device":2147483649,"fileNumber":12,"fileType":32768})");
    const auto read = decodeJson<DiskIdentity>(stored.dump());
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value(), identity);
    EXPECT_EQ(std::hash<DiskIdentity>{}(read.value()), std::hash<DiskIdentity>{}(identity));
}

TEST(DiskIdentityTest, MissingOrWronglyTypedMembersFailToRead) {
    // Numbers must be stored as integers: 1.0 is refused although it is whole, and -5 is refused
    // and not wrapped round. An unknown extra member does no harm.
    for (const char* text : {R"({"device":1,"fileNumber":2})", R"({"device":1,"fileNumber":"2","fileType":3})",
                             R"({"device":1.0,"fileNumber":2,"fileType":3})", R"({"device":-5,"fileNumber":2,"fileType":3})",
                             R"([1,2,3])"})
        EXPECT_FALSE(decodeJson<DiskIdentity>(text).ok()) << text;
    EXPECT_TRUE(decodeJson<DiskIdentity>(R"({"device":1,"fileNumber":2,"fileType":3,"extra":true})").ok());
}

TEST(DiskIdentityTest, ANewFindingPinsTheCurrentIdentityOfItsItem) {
    TemporaryFolder folder;
    const std::string file = folder.path() + "/prefs.plist";
    std::ofstream(file) << "x";
    // The last argument is the identity. Left absent, the constructor reads it from disk; a given
    // one is kept even if it does not match the file, and an item that is gone leaves it absent.
    const FileFinding made("A1B2C3D4-0000-4000-8000-000000000001", FileURL::file(file), FindingKind::preference,
                           FindingConfidence::review, 10, {}, std::nullopt, std::nullopt, false, std::nullopt,
                           std::nullopt);
    EXPECT_EQ(made.diskIdentity, DiskIdentity::current(FileURL::file(file)));

    const DiskIdentity given{.device = 1, .fileNumber = 2, .fileType = 0x8000};
    const FileFinding kept("A1B2C3D4-0000-4000-8000-000000000002", FileURL::file(file), FindingKind::preference,
                           FindingConfidence::review, 10, {}, std::nullopt, std::nullopt, false, std::nullopt, given);
    EXPECT_EQ(kept.diskIdentity, given);

    const FileFinding missing("A1B2C3D4-0000-4000-8000-000000000003", FileURL::file(folder.path() + "/gone"),
                              FindingKind::other, FindingConfidence::review, 0, {}, std::nullopt, std::nullopt,
                              false, std::nullopt, std::nullopt);
    EXPECT_EQ(missing.diskIdentity, std::nullopt);
}

}  // namespace
}  // namespace corvanta
