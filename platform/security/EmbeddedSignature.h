#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvanta {

// What an embedded code signature records, as read from its bytes; its validity is not checked.
struct EmbeddedSignature {
    std::string identifier;
    std::optional<std::string> teamIdentifier;
    // The entitlements as the signature carries them: property-list text.
    std::optional<std::string> entitlements;
    friend bool operator==(const EmbeddedSignature&, const EmbeddedSignature&) = default;
};

// Reads the signature's super-blob (big-endian, as the code-signing format prescribes): the code
// directory's identifier and team identifier, and the entitlements blob. Nothing when any blob is
// malformed, out of bounds or its texts are not UTF-8.
std::optional<EmbeddedSignature> parseEmbeddedSignature(std::string_view bytes);

}  // namespace corvanta
