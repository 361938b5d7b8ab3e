/*
 * Fills a temporary folder with files, folders and links, scans it, and compares the items and
 * sizes with what lstat reports for the same paths. Most tests go through the scan, which returns
 * items in name order; one drives the listing itself with several threads and a callback. The
 * measuring of a single folder is also called alone, with a starting size and an entry limit, and
 * a child process with fewer rights brings about a permission error.
 */
#include "kit/trash/TrashScanner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>

#include "testing/ChildProcess.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary that closes at the end of the statement, so the content has left its
// buffer before anything measures the file.
void writeFile(const std::string& path, std::size_t bytes) { std::ofstream(path) << std::string(bytes, 'x'); }

std::int64_t allocated(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    // st_blocks counts units of 512 bytes whatever the block size of the file system. The result
    // is the space taken, not the length: a file of 5000 bytes in blocks of 4096 takes 16 units,
    // or 8192.
    return static_cast<std::int64_t>(info.st_blocks) * 512;
}

// The pointer leads into the result's own items, so the result must outlive it. It is null when no
// item has the name, and callers assert on that before reading.
const TrashItem* itemNamed(const TrashScanResult& result, const std::string& name) {
    for (const auto& item : result.items)
        if (item.name == name) return &item;
    return nullptr;
}

class TrashScannerTest : public ::testing::Test {
protected:
    std::string trash() const { return folder.path(); }
    std::string at(const std::string& name) const { return folder.path() + "/" + name; }
    TemporaryFolder folder;
};

TEST_F(TrashScannerTest, SkipsOnlyTheDSStoreFile) {
    writeFile(at(".DS_Store"), 10);
    // Scanned while ".DS_Store" is the only entry, to show that it alone leaves the list empty.
    // The later ".ds_store" is listed, so the name is matched with its case.
    EXPECT_TRUE(TrashScanner::scan(trash()).items.empty());
    writeFile(at(".hidden"), 10);
    writeFile(at(".ds_store"), 10);
    const auto result = TrashScanner::scan(trash());
    ASSERT_EQ(result.items.size(), 2u);
    EXPECT_EQ(result.items[0].name, ".ds_store");
    EXPECT_EQ(result.items[1].name, ".hidden");
    EXPECT_EQ(result.items[1].path, at(".hidden"));
}

// Many blocks of items, folders among them and ".DS_Store" in the middle of the listing: listed and
// measured on several threads, every item is handed over once, one block at a time, as one thread
// makes it; the scan gives them in listing order.
TEST_F(TrashScannerTest, SeveralThreadsHandOverEachItemOnceOneBlockAtATime) {
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
        const std::string name = (i < 150 ? "-" : "z") + std::to_string(i);  // "-" sorts before "."
        names.push_back(name);
        // Every seventh entry is a folder with a file one level further down, so blocks mix quick
        // items with ones that need a walk. Sizes grow with the number, which helps to show a size
        // given to the wrong item.
        if (i % 7 == 0) {
            fs::create_directories(at(name + "/sub"));
            writeFile(at(name + "/sub/f"), 100 * static_cast<std::size_t>(i));
        } else {
            writeFile(at(name), static_cast<std::size_t>(i));
        }
    }
    writeFile(at(".DS_Store"), 10);
    const std::vector<TrashItem> oneThread = TrashScanner::scan(trash()).items;
    // Plain string order, as the scan gives it: "-10" comes before "-2".
    std::sort(names.begin(), names.end());
    std::vector<std::string> listed;
    for (const auto& item : oneThread) listed.push_back(item.name.str());
    EXPECT_EQ(listed, names);

    TrashListing listing(trash());
    std::vector<TrashItem> fourThreads;
    std::atomic<bool> handing{false};
    bool overlapped = false;
    EXPECT_TRUE(listing.examine({}, [&](std::span<TrashItem> items) {
        // exchange returns the value from before: true means another call had not yet reached the
        // reset below, so two blocks were being handed over at once. The vector has no lock and
        // relies on the very promise checked here.
        if (handing.exchange(true)) overlapped = true;
        for (auto& item : items) fourThreads.push_back(std::move(item));
        handing = false;
    }, 4));
    EXPECT_FALSE(overlapped);
    // Blocks may arrive in a different order from run to run, so the items are sorted by name
    // before they are compared with the single-threaded ones.
    std::sort(fourThreads.begin(), fourThreads.end(),
              [](const TrashItem& a, const TrashItem& b) { return a.name.view() < b.name.view(); });
    EXPECT_EQ(fourThreads, oneThread);
}

TEST_F(TrashScannerTest, MeasuresFilesFoldersAndLinks) {
    writeFile(at("notes é.txt"), 5000);
    fs::create_directories(at("Project/src/deep"));
    writeFile(at("Project/a.bin"), 70000);
    writeFile(at("Project/src/deep/b.bin"), 9000);
    fs::create_symlink("/usr", at("Project/src/link-out"));  // not followed, not counted
    fs::create_directory_symlink(at("Project"), at("Project link"));

    const auto result = TrashScanner::scan(trash());
    EXPECT_FALSE(result.permissionDenied);
    ASSERT_EQ(result.items.size(), 3u);

    const TrashItem* file = itemNamed(result, "notes é.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->sizeBytes, allocated(at("notes é.txt")));
    EXPECT_FALSE(file->isDirectory);
    EXPECT_TRUE(file->dateTrashed.has_value());

    const TrashItem* project = itemNamed(result, "Project");
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(project->isDirectory);
    // A folder's size includes the space of the folders themselves, its own among them, and not
    // just that of the files. "link-out" is missing from the sum on purpose.
    const std::int64_t expected = allocated(at("Project")) + allocated(at("Project/a.bin")) +
                                  allocated(at("Project/src")) + allocated(at("Project/src/deep")) +
                                  allocated(at("Project/src/deep/b.bin"));
    EXPECT_EQ(project->sizeBytes, expected);

    const TrashItem* link = itemNamed(result, "Project link");
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->isSymlink);
    EXPECT_FALSE(link->isDirectory);
    // No size at all rather than 0, and isDirectory stays false although the link points to a
    // folder.
    EXPECT_EQ(link->sizeBytes, std::nullopt);
}

TEST_F(TrashScannerTest, LeavesContentThatIsNotDownloadedUncounted) {
    fs::create_directories(at("Cloud folder"));
    writeFile(at("Cloud file.pdf"), 9000);
    fs::create_directories(at("Mixed/remote"));
    writeFile(at("Mixed/local.bin"), 9000);
    writeFile(at("Mixed/remote.bin"), 90000);
    writeFile(at("Mixed/remote/inner.bin"), 9000);  // below a placeholder folder: still counted
    // Stands in for the system's answer and names four paths as not downloaded: two items at the
    // top, and a file and a folder inside "Mixed".
    const CloudContentProbe probe = [&](const std::string& path) {
        return path == at("Cloud folder") || path == at("Cloud file.pdf") || path == at("Mixed/remote.bin") ||
               path == at("Mixed/remote");
    };
    const auto result = TrashScanner::scan(trash(), probe);
    for (const char* name : {"Cloud folder", "Cloud file.pdf"}) {
        const TrashItem* item = itemNamed(result, name);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isDataless) << name;
        EXPECT_EQ(item->sizeBytes, std::nullopt) << name;
    }
    const TrashItem* mixed = itemNamed(result, "Mixed");
    ASSERT_NE(mixed, nullptr);
    // The mark belongs to an item the probe names itself; placeholders further down do not pass it
    // up to the folder that holds them.
    EXPECT_FALSE(mixed->isDataless);
    // Leaves out "remote.bin" and the space of the "remote" folder itself, while "inner.bin" below
    // that folder is included.
    EXPECT_EQ(mixed->sizeBytes,
              allocated(at("Mixed")) + allocated(at("Mixed/local.bin")) + allocated(at("Mixed/remote/inner.bin")));
}

TEST_F(TrashScannerTest, StopsMeasuringAtTheEntryLimit) {
    fs::create_directories(at("Many"));
    for (int i = 0; i < 15; ++i) writeFile(at("Many/f" + std::to_string(i)), 100);
    const std::int64_t perFile = allocated(at("Many/f0"));
    // If a small file took no blocks, 10 and 15 files would add up to the same sum and the limit
    // would go untested.
    ASSERT_GT(perFile, 0);
    // Starts from the base of 7 and stops after 10 of the 15 entries: with 4096 bytes per file
    // that is 40967, and 61447 without the limit. The folder's own space is not added here; it has
    // to come in through the base.
    EXPECT_EQ(TrashScanner::directoryAllocatedSize(at("Many"), 7, {}, 10), 7 + 10 * perFile);
    EXPECT_EQ(TrashScanner::directoryAllocatedSize(at("Many"), 7, {}), 7 + 15 * perFile);
}

TEST_F(TrashScannerTest, ReportsAnUnopenableFolderByItsBase) {
    EXPECT_EQ(TrashScanner::directoryAllocatedSize(at("missing"), 4096), 4096);
    // With nothing to start from and nothing read, the size is unknown. An empty folder that does
    // open gives a true 0, so the two cases stay apart.
    EXPECT_EQ(TrashScanner::directoryAllocatedSize(at("missing"), 0), std::nullopt);
    fs::create_directories(at("empty"));
    EXPECT_EQ(TrashScanner::directoryAllocatedSize(at("empty"), 0), 0);
}

TEST_F(TrashScannerTest, TellsAPermissionErrorFromAMissingFolder) {
    const auto missing = TrashScanner::scan(at("missing"));
    EXPECT_TRUE(missing.items.empty());
    EXPECT_FALSE(missing.permissionDenied);

    fs::create_directories(at("private"));
    writeFile(at("private/secret"), 1);
    ASSERT_EQ(::chmod(at("private").c_str(), 0700), 0);
    // Lets other users pass through the outer folder, so that the child is stopped at "private"
    // and not before it.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    // Rights that are dropped can't be taken back, so this happens in a child, which reports
    // through its exit status: 2 when it could not drop them, 1 for a wrong result, 0 for the
    // expected one.
    const int status = runInChild([&] {
        if (!dropPrivilegesTo(65534, 65534)) return 2;
        const auto denied = TrashScanner::scan(at("private"));
        return denied.permissionDenied && denied.items.empty() ? 0 : 1;
    });
    if (status == 2) GTEST_SKIP() << "cannot drop privileges here";
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace corvanta
