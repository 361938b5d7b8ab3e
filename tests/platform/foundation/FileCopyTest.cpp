/*
 * Checks that copying between two open files carries over the data and the user attributes but
 * leaves out the attribute that holds the file's lock flags.
 */
#include "platform/foundation/FileCopy.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "platform/foundation/FileFlags.h"
#include "platform/foundation/UniqueFd.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

TEST(FileCopy, CopiesDataAndUserAttributesButNotTheFlags) {
    TemporaryFolder folder;
    const std::string from = folder.path() + "/from";
    const std::string to = folder.path() + "/to";
    std::string content(300000, '\0');
    // Since 7 is odd, the pattern runs through all 256 byte values before repeating, zero
    // included, so text handling or a misplaced block would show.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
    std::ofstream(from, std::ios::binary) << content;
    ASSERT_EQ(::setxattr(from.c_str(), "user.tag", "red", 3, 0), 0);
    ASSERT_EQ(::setxattr(from.c_str(), FileFlags::userFlagsAttribute, "2", 1, 0), 0);

    UniqueFd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    UniqueFd dest(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    ASSERT_TRUE(copyFileDataAndAttributes(source.get(), dest.get()));

    std::ifstream in(to, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content);
    // The attribute is stored without a terminator; the zeroed array supplies the one EXPECT_STREQ
    // needs.
    char value[8] = {};
    EXPECT_EQ(::getxattr(to.c_str(), "user.tag", value, sizeof value), 3);
    EXPECT_STREQ(value, "red");
    // A negative result means the attribute can't be read from the copy.
    EXPECT_LT(::getxattr(to.c_str(), FileFlags::userFlagsAttribute, value, sizeof value), 0);
}

}  // namespace
}  // namespace corvanta
