/*
 * Runs TrashRenameRequest::parse over a table of argument lists and checks either the parsed
 * fields or the exact refusal text. No fixture or file is needed, since parsing is all that is
 * called.
 */
#include "helper/TrashRename.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

// The rename step runs as root with what the command passed: anything but a well-formed request is
// refused before the disk is touched.
TEST(TrashRenameRequest, RefusesAnythingButOneWellFormedRequest) {
    const std::string trash = "/Users/me/.Trash";
    const std::string source = "/Applications/Foo.app";
    // Each refused row departs from a good request in one place, so its message can be tied to
    // that argument. A name such as "-n" is accepted: a leading dash does not make it an option.
    // 99999999999 is all digits but exceeds 4294967295, the largest 32-bit id. The source "/" is
    // absolute, so it passes the path check and is refused with the name message instead, although
    // "Foo.app" is a good name.
    const struct {
        std::vector<std::string> arguments;
        const char* refusal;  // nullptr: accepted
    } cases[] = {
        {{"501", "20", trash, source, "Foo 2.app"}, nullptr},
        {{"501", "20", trash, source, "-n"}, nullptr},
        {{"501", "20", trash, source}, "usage: <owner uid> <owner gid> <Trash folder> <source> <name>"},
        {{"501", "20", trash, source, "Foo.app", "extra"}, "usage: <owner uid> <owner gid> <Trash folder> <source> <name>"},
        {{"", "20", trash, source, "Foo.app"}, "The owner is not a user and group id."},
        {{"-1", "20", trash, source, "Foo.app"}, "The owner is not a user and group id."},
        {{"501x", "20", trash, source, "Foo.app"}, "The owner is not a user and group id."},
        {{"99999999999", "20", trash, source, "Foo.app"}, "The owner is not a user and group id."},
        {{"501", "", trash, source, "Foo.app"}, "The owner is not a user and group id."},
        {{"501", "20:20", trash, source, "Foo.app"}, "The owner is not a user and group id."},
        {{"501", "20", ".Trash", source, "Foo.app"}, "The Trash folder and the item must be absolute paths."},
        {{"501", "20", trash, "Applications/Foo.app", "Foo.app"}, "The Trash folder and the item must be absolute paths."},
        {{"501", "20", trash, source, ""}, "The item's name is not well-formed."},
        {{"501", "20", trash, source, "."}, "The item's name is not well-formed."},
        {{"501", "20", trash, source, ".."}, "The item's name is not well-formed."},
        {{"501", "20", trash, source, "../etc"}, "The item's name is not well-formed."},
        {{"501", "20", trash, "/", "Foo.app"}, "The item's name is not well-formed."},
    };
    for (const auto& c : cases) {
        // Adds the row's arguments to any failure message, which would otherwise not tell which
        // row failed.
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const auto request = TrashRenameRequest::parse(c.arguments);
        if (c.refusal == nullptr) {
            // ASSERT rather than EXPECT, because value() below needs a successful parse. A failure
            // here ends the test, so later rows are not run.
            ASSERT_TRUE(request);
            EXPECT_EQ(request.value().ownerUID, 501U);
            EXPECT_EQ(request.value().ownerGID, 20U);
            // Accepted rows must have five arguments for this index; the name has to come through
            // unchanged.
            EXPECT_EQ(request.value().name, c.arguments[4]);
        } else {
            ASSERT_FALSE(request);
            EXPECT_EQ(request.error(), c.refusal);
        }
    }
}

}  // namespace
}  // namespace corvanta
