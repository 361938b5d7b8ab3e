/*
 * Checks the sentence shown before protected items are removed, by running one table of inputs
 * through `adminRemovalAdvisory` and comparing the complete text. No model or fixture is needed,
 * as the result is checked from the three arguments alone.
 */
#include "app/model/AdminRemovalAdvisory.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using R = HelperReadiness;

TEST(AdminRemovalAdvisoryTest, SentencePerReadinessAndCount) {
    struct AdvisoryCase {
        int count;
        R readiness;
        // Separate from `readiness`: a ready helper with false here still yields the sentence
        // asking for Full Disk Access, and only with true the one that promises no password.
        bool passwordFreeReady;
        std::optional<std::string> expected;
    };
    // A count of 0 gives no sentence even when everything is ready. Counts 1 and 2 cover the
    // wording that changes with number, such as "item needs" and "It stays" against "items need"
    // and "They stay".
    const AdvisoryCase cases[] = {
        {0, R::ready, true, std::nullopt},
        {2, R::notInstalled, false,
         "2 protected items need administrator rights. Set up a one-time approval so future protected removals need "
         "no password, or continue to use your password this time. Items stay recoverable in the Trash."},
        {1, R::needsApproval, false,
         "1 protected item needs administrator rights. A one-time helper is installed but not switched on yet. Finish "
         "setup to remove protected items without a password, or continue to use your password this time. Items stay "
         "recoverable in the Trash."},
        {1, R::unavailable, false,
         "1 protected item needs administrator rights. macOS will ask for your administrator password to move it. It "
         "stays recoverable in the Trash."},
        {2, R::unavailable, false,
         "2 protected items need administrator rights. macOS will ask for your administrator password to move them. "
         "They stay recoverable in the Trash."},
        {1, R::ready, false,
         "1 protected item needs administrator rights. Password-free removal is not finished: Corvanta needs Full Disk "
         "Access. Finish setup to remove protected items without a password, or continue to use your password this "
         "time. Items stay recoverable in the Trash."},
        {1, R::ready, true,
         "1 protected item (such as a Mac App Store app) will be moved by the approved helper with no password. It "
         "stays recoverable in the Trash."},
        {2, R::ready, true,
         "2 protected items (such as a Mac App Store app) will be moved by the approved helper with no password. They "
         "stay recoverable in the Trash."},
    };
    // The whole string is compared, so any change of wording or punctuation has to be made in the
    // table too.
    for (const AdvisoryCase& c : cases) EXPECT_EQ(adminRemovalAdvisory(c.count, c.readiness, c.passwordFreeReady), c.expected);
}

}  // namespace
}  // namespace corvanta
