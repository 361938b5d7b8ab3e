#include "platform/security/CodeSignatureReader.h"

#include "platform/security/MachOFile.h"

namespace corvanta {

std::optional<EmbeddedSignature> CodeSignatureReader::readExecutable(const std::string& executablePath) {
    const auto file = MachOFile::open(executablePath);
    if (!file) return std::nullopt;
    for (const auto& slice : file->slices()) {
        const auto bytes = file->codeSignature(slice);
        if (!bytes) continue;
        if (auto signature = parseEmbeddedSignature(*bytes)) return signature;
    }
    return std::nullopt;
}

}  // namespace corvanta
