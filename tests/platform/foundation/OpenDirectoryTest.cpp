/*
 * Checks that a folder opens by its absolute path only if no component is a link, and that a
 * refusal carries a fitting errno. A small tree with one link serves both the accepted and the
 * refused paths.
 */
#include "platform/foundation/OpenDirectory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include <gtest/gtest.h>

#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

TEST(OpenDirectoryWithoutLinks, OpensRealFoldersAndRefusesALinkAnywhereOnThePath) {
    TemporaryFolder folder;
    char real[PATH_MAX];
    // A link above the temporary folder would make good paths fail too, so the base is resolved
    // first.
    ASSERT_NE(::realpath(folder.path().c_str(), real), nullptr);
    const std::string base = real;
    ASSERT_EQ(::mkdir((base + "/a").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((base + "/a/b").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("a", (base + "/link").c_str()), 0);

    const auto opened = openDirectoryWithoutLinks(base + "/a/b");
    ASSERT_TRUE(opened);
    struct stat viaDescriptor {}, viaPath {};
    ASSERT_EQ(::fstat(opened.value().get(), &viaDescriptor), 0);
    ASSERT_EQ(::stat((base + "/a/b").c_str(), &viaPath), 0);
    EXPECT_EQ(viaDescriptor.st_ino, viaPath.st_ino);
    EXPECT_TRUE(openDirectoryWithoutLinks("/"));

    // A link gives ENOTDIR in the middle or at the end. "/a/../a/b" and "/a/./b" name a folder
    // that exists, so EINVAL there answers the spelling of the path.
    const struct {
        std::string path;
        int error;
    } refused[] = {
        {base + "/link/b", ENOTDIR},
        {base + "/link", ENOTDIR},
        {base + "/a/../a/b", EINVAL},
        {base + "/a/./b", EINVAL},
        {"relative/path", EINVAL},
        {"", EINVAL},
        {base + "/missing", ENOENT},
    };
    for (const auto& [path, error] : refused) {
        SCOPED_TRACE(path);
        const auto result = openDirectoryWithoutLinks(path);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, error);
    }
}

}  // namespace
}  // namespace corvanta
