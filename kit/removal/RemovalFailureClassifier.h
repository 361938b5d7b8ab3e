#pragma once

#include <array>
#include <string_view>

#include "kit/records/RemovalFailureReason.h"
#include "platform/foundation/FileURL.h"

namespace corvanta {

// What was true of an item after it failed to move.
struct RemovalFailureContext {
    bool itemExists = false;
    bool parentWritable = false;
    bool itemWritable = false;
    bool isDirectory = false;
    bool underProtectedUserLocation = false;

    friend bool operator==(const RemovalFailureContext&, const RemovalFailureContext&) = default;
};

// Explains why an item did not move.
namespace RemovalFailureClassifier {

// Folders below the home folder that only Full Disk Access opens; each is appended to the home path.
inline constexpr std::array<std::string_view, 14> protectedUserLocations = {
    "/Library/Containers",
    "/Library/Group Containers",
    "/Library/Application Support/com.apple.TCC",
    "/Library/Application Support/CallHistoryDB",
    "/Library/Application Support/AddressBook",
    "/Library/Application Support/MobileSync",
    "/Library/Mail",
    "/Library/Safari",
    "/Library/Cookies",
    "/Library/Messages",
    "/Library/HomeKit",
    "/Library/IdentityServices",
    "/Library/Suggestions",
    "/Library/Metadata/CoreSpotlight",
};

// Facts of the item as it is now, against the current user's home folder. Existence and the
// folder test look at the item itself, never at the target of a symbolic link.
RemovalFailureContext context(const FileURL& url);
// The first rule that applies: missing, protected, parent not writable, folder not writable, other.
RemovalFailureReason reason(const RemovalFailureContext& context);
// True when the item is one of the protected folders or lies below one (compared component-wise
// after standardizing both paths).
bool isUnderProtectedUserLocation(const FileURL& item, const FileURL& home);

}  // namespace RemovalFailureClassifier
}  // namespace corvanta
