/*
 * Puts one well-formed bundle on disk beside several that are linked, oversized, malformed, pipes
 * or missing, and checks that an identifier is read from the first alone. The others must give no
 * value, without an error or a wait.
 */
#include "agents/sentinel/TrashedBundleIdentifier.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/BundleBuilder.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

TEST(TrashedBundleIdentifierTest, ReadsOnlyARealInfoPlistOfBoundedSize) {
    TemporaryFolder folder;
    const std::string real = BundleBuilder(folder.path() + "/Real.app").identifier("com.example.Real").build();
    EXPECT_EQ(trashedBundleIdentifier(real), "com.example.Real");

    // Each of these points at the real bundle through a link or is otherwise unreadable.
    std::filesystem::create_directory_symlink(real, folder.path() + "/Linked.app");
    // The links sit one level deeper each time: the bundle, its Contents folder, then the plist
    // itself. Checking only the last part of the path would let the first two through.
    std::filesystem::create_directories(folder.path() + "/LinkedContents.app");
    std::filesystem::create_directory_symlink(real + "/Contents", folder.path() + "/LinkedContents.app/Contents");
    std::filesystem::create_directories(folder.path() + "/LinkedPlist.app/Contents");
    std::filesystem::create_symlink(real + "/Contents/Info.plist", folder.path() + "/LinkedPlist.app/Contents/Info.plist");
    // The padding alone is as long as the limit, so the file with its markup and other keys is
    // over it, though its content is otherwise in order.
    BundleBuilder(folder.path() + "/Huge.app")
        .identifier("com.example.Huge")
        .info("Padding", std::string(maxTrashedInfoPlistBytes, 'x'))
        .build();
    BundleBuilder(folder.path() + "/Malformed.app").rawInfoPlist("<plist><dict><key>CFBundle").build();
    // Opening a pipe for reading normally waits until someone writes to it. Nobody does here, so
    // an ordinary open would hang the test.
    ASSERT_EQ(::mkfifo((folder.path() + "/Fifo.app").c_str(), 0600), 0);
    std::filesystem::create_directories(folder.path() + "/Pipe.app/Contents");
    ASSERT_EQ(::mkfifo((folder.path() + "/Pipe.app/Contents/Info.plist").c_str(), 0600), 0);

    for (const char* name : {"Linked.app", "LinkedContents.app", "LinkedPlist.app", "Huge.app", "Malformed.app",
                             "Fifo.app", "Pipe.app", "Missing.app"}) {
        EXPECT_EQ(trashedBundleIdentifier(folder.path() + "/" + name), std::nullopt) << name;
    }
}

}  // namespace
}  // namespace corvanta
