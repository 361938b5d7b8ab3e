#pragma once

#include <optional>
#include <string>

#include "platform/security/EmbeddedSignature.h"

namespace corvanta {

// Reads the static code signature embedded in a Mach-O executable, thin or universal.
// The file is untrusted: a missing, unreadable or malformed file gives nothing, never a crash.
class CodeSignatureReader {
public:
    // The signature of the bundle's main executable: the file in "Contents/MacOS" named by the
    // Info.plist's "CFBundleExecutable", which must be a plain file name.
    static std::optional<EmbeddedSignature> readBundle(const std::string& bundlePath);
    // The signature of the first slice that carries a well-formed one, in file order.
    static std::optional<EmbeddedSignature> readExecutable(const std::string& executablePath);
};

}  // namespace corvanta
