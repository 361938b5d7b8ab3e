/*
 * Checks the path from the text of a Linux mountinfo table to the list of volumes shown to the
 * user. parseMountInfo turns lines into entries, dropping malformed ones, and visibleVolumes then
 * filters and describes those entries. Most tests feed in literal tables, so their results do not
 * depend on the machine; only one reads the table of the running process.
 */
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/volumes/MountTable.h"
#include "platform/volumes/MountedVolumes.h"

namespace corvanta {
namespace {

TEST(MountTableTest, ReadsEntriesWithOptionalFieldsAndEscapes) {
    // Each line holds an id, the parent id, the device, the root, the mount point and the mount
    // options, then any number of optional fields up to a lone "-", then the type, source and
    // super options. The samples have one, two and no optional fields. Octal escapes stand for
    // bytes: \040 is a space, \011 a tab and \134 a backslash.
    const std::string text =
        "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw,errors=remount-ro\n"
        "98 22 8:17 / /Volumes/My\\040Disk\\011x rw,nosuid master:3 propagate_from:2 - exfat /dev/sdb1 rw\n"
        "99 22 8:33 /sub /Volumes/Photos ro - ext4 /dev/sdc1 rw\n"
        "100 22 0:55 / /Volumes/Share rw - nfs4 server:/export\\134x rw,vers=4.2\n";
    const auto entries = parseMountInfo(text);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0], (MountEntry{"/", "/", "ext4", "/dev/nvme0n1p2", false, makedev(259, 2)}));
    EXPECT_EQ(entries[1], (MountEntry{"/", "/Volumes/My Disk\tx", "exfat", "/dev/sdb1", false, makedev(8, 17)}));
    EXPECT_EQ(entries[2], (MountEntry{"/sub", "/Volumes/Photos", "ext4", "/dev/sdc1", true, makedev(8, 33)}));
    EXPECT_EQ(entries[3], (MountEntry{"/", "/Volumes/Share", "nfs4", "server:/export\\x", false, makedev(0, 55)}));
}

// A mount is read-only if "ro" stands as a whole option before or after the separator. "ro2" and
// "robust" merely begin with it and must not count.
TEST(MountTableTest, ReadOnlyComesFromEitherOptionList) {
    const auto entries = parseMountInfo("1 0 7:0 / /Volumes/Image rw - hfsplus /dev/loop0 ro,nodev\n"
                                        "2 0 7:1 / /Volumes/Other rw,ro2 - ext4 /dev/loop1 rw,robust\n");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].isReadOnly);
    EXPECT_FALSE(entries[1].isReadOnly);
}

TEST(MountTableTest, SkipsMalformedLinesAndKeepsTheRest) {
    const std::string good = "5 1 8:1 / /Volumes/Good rw - ext4 /dev/sda1 rw";
    // Some lines fail for less visible reasons: \000 would put a NUL into the path, \777 is 511
    // and does not fit a byte, 99999999999 exceeds 32 bits, and two spaces in a row make an empty
    // field.
    for (const std::string bad : {
             "",
             "garbage",
             "5 1 8:1 / /Volumes/NoSeparator rw ext4 /dev/sda1 rw",
             "5 1 8:1 / /Volumes/Short rw -",
             "5 1 8:1 / /Volumes/Short rw - ext4 /dev/sda1",
             "x 1 8:1 / /Volumes/BadId rw - ext4 /dev/sda1 rw",
             "5 1 81 / /Volumes/BadDevice rw - ext4 /dev/sda1 rw",
             "5 1 8:99999999999 / /Volumes/HugeDevice rw - ext4 /dev/sda1 rw",
             "5 1 8:1 / relative/point rw - ext4 /dev/sda1 rw",
             "5 1 8:1 / /Volumes/Nul\\000 rw - ext4 /dev/sda1 rw",
             "5 1 8:1 / /Volumes/Wide\\777 rw - ext4 /dev/sda1 rw",
             "5 1 8:1 / /Volumes/NoType rw -  /dev/sda1 rw",
             "5  1 8:1 / /Volumes/DoubleSpace rw - ext4 /dev/sda1 rw",
         }) {
        // The good line comes after the bad one, so a parser that stopped at the first error would
        // return nothing.
        const auto entries = parseMountInfo(bad + "\n" + good + "\n");
        ASSERT_EQ(entries.size(), 1u) << bad;
        EXPECT_EQ(entries[0].mountPoint, "/Volumes/Good");
    }
}

TEST(MountTableTest, KeepsIncompleteEscapesAsText) {
    // Only two octal digits follow the backslash, so it is no escape and the text stays as it is.
    // A complete escape with an impossible value, in contrast, costs the whole line.
    const auto entries = parseMountInfo("5 1 8:1 / /Volumes/a\\04 rw - ext4 /dev/sda1 rw");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].mountPoint, "/Volumes/a\\04");
}

TEST(MountTableTest, TruncatedTextNeverFails) {
    const std::string text = "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw,errors=remount-ro\n"
                             "98 22 8:17 / /Volumes/My\\040Disk rw master:3 - exfat /dev/sdb1 rw\n";
    // A cut inside the last options can still leave a valid line, so just the upper bound of two
    // entries is checked for each length.
    for (std::size_t length = 0; length <= text.size(); ++length) {
        const auto entries = parseMountInfo(text.substr(0, length));
        EXPECT_LE(entries.size(), 2u);
    }
}

TEST(MountTableTest, CapsTheNumberOfEntries) {
    std::string text;
    // Lines past the cap are dropped and the earlier ones kept; the parse does not fail as a
    // whole. Identical lines each count.
    for (std::size_t i = 0; i < maxMountEntries + 10; ++i) text += "5 1 8:1 / /Volumes/V rw - ext4 /dev/sda1 rw\n";
    EXPECT_EQ(parseMountInfo(text).size(), maxMountEntries);
}

TEST(MountTableTest, ReadsThisProcessTableAndFailsForAMissingFile) {
    const auto table = readMountTable();
    ASSERT_TRUE(table);
    EXPECT_TRUE(std::any_of(table->begin(), table->end(), [](const MountEntry& e) { return e.mountPoint == "/"; }));
    // A table that cannot be read gives no value, which keeps it distinct from a table without
    // entries.
    EXPECT_FALSE(readMountTable("/nonexistent/mountinfo"));
}

TEST(MountedVolumesTest, HidesSystemMountsAndDescribesTheRest) {
    const auto table = parseMountInfo(
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 0:5 / /proc rw - proc proc rw\n"
        "3 1 0:6 / /sys rw - sysfs sysfs rw\n"
        "4 1 0:7 / /run/user/1000 rw - tmpfs tmpfs rw\n"
        "5 1 0:8 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
        "6 1 0:9 / /mnt/odd rw - autofs systemd-1 rw\n"
        "7 1 8:17 / /Volumes/Data rw - exfat /dev/sdb1 rw\n"
        "8 1 0:40 / /Volumes/Share rw - cifs //server/share rw\n"
        "9 1 8:33 /photos /Volumes/Bound rw - ext4 /dev/sdc1 rw\n"
        "10 1 7:0 / /Volumes/Image ro - hfsplus /dev/loop0 ro\n"
        "11 1 0:50 / /tmp rw - tmpfs tmpfs rw\n"
        "12 7 8:49 / /Volumes/Data rw - ext4 /dev/sdd1 rw\n");
    const auto volumes = visibleVolumes(table, std::nullopt);
    std::vector<std::string> paths;
    for (const auto& volume : volumes) paths.push_back(volume.url.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/", "/Volumes/Share", "/Volumes/Bound", "/Volumes/Image", "/tmp",
                                               "/Volumes/Data"}));
    EXPECT_EQ(volumes[0], (MountedVolume{FileURL::directory("/"), std::nullopt, true, true, false, false}));
    EXPECT_FALSE(volumes[1].isLocal);
    // This entry's root is /photos, not /, meaning that only a subfolder of its file system is
    // mounted there.
    EXPECT_FALSE(volumes[2].isBrowsable);
    EXPECT_TRUE(volumes[3].isReadOnly);
    EXPECT_TRUE(volumes[5].url.isDirectory);
}

TEST(MountedVolumesTest, ExternalVolumesAreRealFileSystemsOtherThanStartupAndHome) {
    // The last two lines mount the home and startup devices, 8:2 and 8:1, a second time elsewhere.
    // They must be recognised by device number, since their paths give no hint. /boot and
    // /boot/efi have devices of their own and are still not external.
    const auto table = parseMountInfo(
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 8:2 / /home rw - ext4 /dev/sda2 rw\n"
        "3 1 8:3 / /boot rw - ext4 /dev/sda3 rw\n"
        "4 3 8:4 / /boot/efi rw - vfat /dev/sda4 rw\n"
        "5 1 8:17 / /media/user/Stick rw - exfat /dev/sdb1 rw\n"
        "6 1 8:33 / /run/media/user/Card rw - vfat /dev/sdc1 rw\n"
        "7 1 0:60 / /mnt/Windows rw - fuseblk /dev/sdd1 rw\n"
        "8 1 0:61 / /mnt/Remote rw - fuse.sshfs user@host: rw\n"
        "9 1 0:62 / /mnt/Scratch rw - tmpfs tmpfs rw\n"
        "10 1 0:63 / /mnt/Layers rw - overlay overlay rw\n"
        "11 1 0:64 / /mnt/Share rw - nfs4 server:/export rw\n"
        "12 1 8:2 / /srv/home-again rw - ext4 /dev/sda2 rw\n"
        "13 1 8:1 / /mnt/root-again rw - ext4 /dev/sda1 rw\n");
    std::vector<std::string> external;
    // The second argument is the device that holds the home folder, here the one mounted at /home.
    for (const auto& volume : visibleVolumes(table, makedev(8, 2)))
        if (volume.isExternal) external.push_back(volume.url.path);
    EXPECT_EQ(external, (std::vector<std::string>{"/media/user/Stick", "/run/media/user/Card", "/mnt/Windows",
                                                  "/mnt/Remote"}));

    // Without a known home folder only the startup file system is left out.
    std::size_t count = 0;
    for (const auto& volume : visibleVolumes(table, std::nullopt)) count += volume.isExternal ? 1 : 0;
    // The four volumes above are joined by /home and /srv/home-again, both on 8:2, which makes
    // six.
    EXPECT_EQ(count, 6u);
}

}  // namespace
}  // namespace corvanta
