/*
 * Checks that the help addresses are the website root plus a fragment, and that a root which makes
 * no usable web address yields nothing instead of a broken link.
 */
#include "app/services/HelpLinks.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(HelpLinksTest, TheThreeAddressesFollowTheRoot) {
    ASSERT_TRUE(HelpLinks::website().has_value());
    const QString root = HelpLinks::website()->toString();
    EXPECT_EQ(HelpLinks::howItWorks()->toString(), root + "/#how-it-works");
    EXPECT_EQ(HelpLinks::safety()->toString(), root + "/#safety");
}

TEST(HelpLinksTest, AnAddressThatCannotBeParsedNeverReachesTheUser) {
    EXPECT_EQ(HelpLinks::address("https://example.com", "/#safety")->toString(), "https://example.com/#safety");
    // Covers an empty root, a missing scheme or host, a space in the host, schemes other than
    // https and an unclosed bracket.
    for (const char* root : {"", "example.com", "https://", "https://exa mple.com", "javascript:alert(1)",
                             "file:///etc/passwd", "ftp://example.com", "https://[::1"})
        EXPECT_FALSE(HelpLinks::address(root, "/#safety").has_value()) << root;
}

}  // namespace
}  // namespace corvanta
