/*
 * Composes the sentence that tells the user how the selected protected items will be moved. Shared
 * fragments carry the count and its grammar, and the helper's readiness picks the text between
 * them.
 */
#include "app/model/AdminRemovalAdvisory.h"

namespace corvanta {

std::optional<std::string> adminRemovalAdvisory(int protectedCount, HelperReadiness pendingReadiness,
                                                bool passwordFreeReady) {
    // A negative count is treated like zero.
    if (protectedCount <= 0) return std::nullopt;
    const bool one = protectedCount == 1;
    // A count of 1 reads "1 protected item needs", 3 reads "3 protected items need".
    const std::string subject = std::to_string(protectedCount) + (one ? " protected item" : " protected items");
    const std::string needs = subject + (one ? " needs" : " need") + " administrator rights. ";
    const std::string stay = one ? "It stays" : "They stay";
    // Continues a sentence, so the text before it must end in a comma. It already mentions the
    // Trash, which is why branches using it leave out `stay`.
    const std::string orPassword =
        " or continue to use your password this time. Items stay recoverable in the Trash.";
    switch (pendingReadiness) {
        case HelperReadiness::needsApproval:
            return needs +
                   "A one-time helper is installed but not switched on yet. Finish setup to remove protected items "
                   "without a password," +
                   orPassword;
        case HelperReadiness::notInstalled:
            return needs + "Set up a one-time approval so future protected removals need no password," + orPassword;
        case HelperReadiness::unavailable:
            return needs + "macOS will ask for your administrator password to move " + (one ? "it" : "them") + ". " +
                   stay + " recoverable in the Trash.";
        case HelperReadiness::ready:
            // Asked only when the helper is ready; in the other states the flag changes nothing.
            if (passwordFreeReady)
                return subject + " (such as a Mac App Store app) will be moved by the approved helper with no password. " +
                       stay + " recoverable in the Trash.";
            return needs +
                   "Password-free removal is not finished: Corvanta needs Full Disk Access. Finish setup to remove "
                   "protected items without a password," +
                   orPassword;
    }
    // Reached only by a value outside the named states, since each case returns.
    return std::nullopt;
}

}  // namespace corvanta
