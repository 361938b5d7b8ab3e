/*
 * Checks that the tests run with TZ as UTC and LC_ALL as C.UTF-8, both set.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(TestEnvironment, ZoneAndLocaleArePinned) {
    ASSERT_NE(std::getenv("TZ"), nullptr);
    ASSERT_NE(std::getenv("LC_ALL"), nullptr);
    EXPECT_EQ(std::string(std::getenv("TZ")), "UTC");
    EXPECT_EQ(std::string(std::getenv("LC_ALL")), "C.UTF-8");
}

}  // namespace
