/*
 * Checks that a path counts as an application by the extension of its last component, whatever the
 * case and with a trailing slash ignored.
 */
#include "platform/foundation/AppBundleName.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(AppBundleName, TheLastComponentsExtensionIsAppInAnyCase) {
    // A bare ".app" is a name without an extension, and "/A/Foo.app/Contents" fails because its
    // last component is Contents.
    const std::pair<const char*, bool> cases[] = {
        {"/Applications/Foo.app", true}, {"Foo.APP", true},  {"/Volumes/X/Foo.aPp/", true},
        {"/Applications/.app", false},   {"Foo.apps", false}, {"Foo.ap", false},
        {"/A/Foo.app/Contents", false},  {"Foo", false},      {"", false},
        {"/", false},                    {"Foo.qpp", false},  {"Foo.app.zip", false},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(hasAppExtension(path), expected) << path;
}

}  // namespace
}  // namespace corvanta
