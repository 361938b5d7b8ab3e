#include "platform/foundation/DetachedProcess.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

// Starting and outliving is shown by the relaunch script's test; here the refusals.
TEST(DetachedProcessTest, MissingProgramIsAnError) {
    EXPECT_FALSE(startDetached({"/nonexistent/program"}).ok());
    EXPECT_FALSE(startDetached({}).ok());
}

}  // namespace
}  // namespace corvanta
