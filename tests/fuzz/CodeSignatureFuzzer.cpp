// libFuzzer target for the code-signature reader; not part of the default build.
// Build and run with scripts/fuzz-code-signature.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/foundation/UniqueFd.h"
#include "platform/security/EmbeddedSignature.h"
#include "platform/security/MachOFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)corvanta::parseEmbeddedSignature(bytes);

    // The same bytes as a whole executable, through a memory-backed file.
    corvanta::UniqueFd file(::memfd_create("executable", MFD_CLOEXEC));
    if (!file || ::write(file.get(), data, size) != static_cast<ssize_t>(size)) return 0;
    const auto executable = corvanta::MachOFile::open("/proc/self/fd/" + std::to_string(file.get()));
    if (!executable) return 0;
    for (const auto& slice : executable->slices()) {
        if (const auto signature = executable->codeSignature(slice)) (void)corvanta::parseEmbeddedSignature(*signature);
    }
    return 0;
}
