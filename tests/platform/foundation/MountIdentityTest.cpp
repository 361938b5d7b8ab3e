/*
 * Checks what an open folder descriptor reveals: the path that leads to it now, the mount it lies
 * on, and whether two descriptors name the same file on the same mount. Folders are opened first
 * and then renamed or removed, so an answer remembered from the open would be wrong.
 */
#include "platform/foundation/MountIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/foundation/UniqueFd.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

// Bind mounts and other namespaces need root; the helper's tests show those. Here: what any user sees.
TEST(MountIdentity, AFolderIsTakenByTheRealPathItIsReachedByNow) {
    TemporaryFolder folder;
    char real[PATH_MAX];
    // The temporary folder may itself be reached through a link, so the expected paths start from
    // its resolved form.
    ASSERT_NE(::realpath(folder.path().c_str(), real), nullptr);
    const std::string base = real;
    for (const char* name : {"/home", "/home/me", "/moved", "/gone"}) ASSERT_EQ(::mkdir((base + name).c_str(), 0755), 0);
    ASSERT_EQ(::symlink("home", (base + "/linked").c_str()), 0);
    const auto open = [](const std::string& path) { return UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); };

    const UniqueFd throughALink = open(base + "/linked/me");
    const UniqueFd moved = open(base + "/moved");
    const UniqueFd gone = open(base + "/gone");
    ASSERT_TRUE(throughALink && moved && gone);
    ASSERT_EQ(::rename((base + "/moved").c_str(), (base + "/home/moved").c_str()), 0);
    ASSERT_EQ(::rmdir((base + "/gone").c_str()), 0);

    EXPECT_EQ(pathReachedWithoutLinks(throughALink.get()), base + "/home/me");
    EXPECT_EQ(pathReachedWithoutLinks(moved.get()), base + "/home/moved");
    // A removed folder stays open through its descriptor but has no path any more, hence no value.
    EXPECT_EQ(pathReachedWithoutLinks(gone.get()), std::nullopt);

    // /proc is a mount of its own wherever it is mounted.
    const UniqueFd proc = open("/proc");
    const auto here = mountIdOf(throughALink.get());
    ASSERT_TRUE(proc && here);
    EXPECT_TRUE(liesOnMount(moved.get(), *here));
    EXPECT_FALSE(liesOnMount(proc.get(), *here));
    // Sharing a mount is not enough, as these are two folders. Below, a second open by another
    // path gives a new descriptor for the same folder.
    EXPECT_FALSE(sameFileOnSameMount(throughALink.get(), moved.get()));
    EXPECT_TRUE(sameFileOnSameMount(throughALink.get(), open(base + "/home/me").get()));
}

}  // namespace
}  // namespace corvanta
