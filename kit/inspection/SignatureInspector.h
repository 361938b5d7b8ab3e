#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/FileURL.h"

namespace corvanta {

// What an application bundle's code signature records; not a judgement of its validity.
struct SignatureFacts {
    std::optional<std::string> signingIdentifier;
    std::optional<std::string> teamIdentifier;
    std::vector<std::string> applicationGroups;  // the application-groups entitlement, empty when absent
    friend bool operator==(const SignatureFacts&, const SignatureFacts&) = default;
};

// Reads the signing information of an application bundle. A bundle without a readable signature
// gives empty facts; nothing is checked for validity and nothing fails.
class SignatureInspector {
public:
    SignatureFacts inspect(const FileURL& url) const;
};

}  // namespace corvanta
