#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/security/ByteView.h"

namespace corvanta {

// Builds small Mach-O files that look signed: a header, a UUID command, a code-signature command
// and a signature super-blob with a code directory, an empty requirements blob and, optionally,
// entitlements. Nothing is executable and no hash is real; only the recorded facts are.
class MachOWriter {
public:
    struct Signature {
        std::string identifier;
        std::optional<std::string> teamIdentifier;
        std::optional<std::string> entitlements;  // property-list text
        std::uint32_t codeDirectoryVersion = 0x20400;
    };

    struct Slice {
        bool is64Bit = true;
        ByteOrder order = ByteOrder::little;
        std::optional<Signature> signature;
    };

    // The super-blob alone, as embedded in the executable.
    static std::string codeSignature(const Signature& signature);
    // A thin image; the signature lies at the end, as a linker leaves it.
    static std::string thin(const Slice& slice);
    // A universal file of the given images, each aligned to 4 KiB; `wide` selects 64-bit fields.
    static std::string fat(const std::vector<std::string>& images, bool wide = false,
                           ByteOrder order = ByteOrder::big);
    // An XML entitlements property list granting these application groups.
    static std::string entitlements(const std::vector<std::string>& applicationGroups);
};

}  // namespace corvanta
