#pragma once

#include <vector>

#include "app/model/AdminRequiredRemoving.h"
#include "app/services/PrivilegedHelperClient.h"

namespace corvanta {

// Moves installer receipts into the user's Trash through the privileged helper, which judges
// them itself. The helper is sent receipt identifiers and moves every file of each one; an
// answer is matched to a URL by canonical path ("/private/var/…" is "/var/…"). A file the helper
// moved that no URL named (the .plist when only the .bom was given) gets an operation of its
// own after the URLs' operations, so that it can be put back. Every failure carries
// needsAdministrator, except that a helper which could not be used gives helperUnreachable and a
// receipt on another volume than the Trash gives other.
class ReceiptHelperMover final : public AdminRequiredRemoving {
public:
    HelperXPCClient::ListOperation transport = HelperXPCClient::moveReceiptsToTrash;

    static constexpr const char* cancelledSentence = "Receipt removal was cancelled.";
    static constexpr const char* otherErrorSentence = "The privileged helper could not remove the receipt.";
    static constexpr const char* refusedSentence = "The receipt could not be removed with administrator rights.";
    static constexpr const char* unansweredSentence = "The receipt removal did not complete.";

    // The identifiers sent for these URLs: file names without extension, unique, sorted.
    static std::vector<std::string> identifiers(const std::vector<FileURL>& urls);

    std::vector<TrashOperation> moveToTrash(const std::vector<FileURL>& urls, const BatchStarted& = {}) override;
    // The URLs, then every other file of their receipts, which the helper moves with them.
    std::vector<FileURL> filesMoved(const std::vector<FileURL>& urls) const override;
};

}  // namespace corvanta
