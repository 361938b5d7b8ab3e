/*
 * Goes from a bundle path to the signature record of its main executable. readBundle turns the
 * executable name given by the bundle into a path and hands it to readExecutable, which tries the
 * file's slices in turn until one yields a parsed signature. Neither keeps any state, and every
 * failure comes back as an empty optional, without saying which step failed.
 */
#include "platform/security/CodeSignatureReader.h"

#include "platform/foundation/BundleReader.h"
#include "platform/foundation/FileURL.h"
#include "platform/security/MachOFile.h"

namespace corvanta {

std::optional<EmbeddedSignature> CodeSignatureReader::readBundle(const std::string& bundlePath) {
    const auto bundle = BundleReader::read(bundlePath);
    if (!bundle) return std::nullopt;
    const auto executable = bundle->string("CFBundleExecutable");
    // The name comes from the bundle itself; it may not lead out of "Contents/MacOS".
    if (!executable || executable->empty() || executable->find('/') != std::string::npos || *executable == "." ||
        *executable == "..") {
        return std::nullopt;
    }
    return readExecutable(paths::appendingPathComponent(paths::appendingPathComponent(bundlePath, "Contents/MacOS"), *executable));
}

std::optional<EmbeddedSignature> CodeSignatureReader::readExecutable(const std::string& executablePath) {
    const auto file = MachOFile::open(executablePath);
    if (!file) return std::nullopt;
    for (const auto& slice : file->slices()) {
        const auto bytes = file->codeSignature(slice);
        // A slice without signature bytes, or with bytes that do not parse, does not end the
        // search: if the first slice is unsigned, the second can still answer.
        if (!bytes) continue;
        if (auto signature = parseEmbeddedSignature(*bytes)) return signature;
    }
    return std::nullopt;
}

}  // namespace corvanta
