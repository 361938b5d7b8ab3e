#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/UniqueFd.h"

namespace corvanta {

// One architecture's image inside a Mach-O file: the whole file when it is thin, one member of
// a universal (fat) file otherwise.
struct MachOSlice {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    friend bool operator==(const MachOSlice&, const MachOSlice&) = default;
};

// A Mach-O executable opened read-only, read as untrusted input: every range is checked against
// the file, counts and sizes are capped, and anything malformed reads as absent.
class MachOFile {
public:
    // Opens a regular file; nothing when it cannot be opened or is not a regular file.
    static std::optional<MachOFile> open(const std::string& path);

    // The slices in file order: one for a thin image, the members of a fat file, none when the
    // file is neither.
    std::vector<MachOSlice> slices() const;
    // The bytes named by the slice's code-signature load command; nothing when the slice has no
    // such command or its header, commands or signature range are malformed.
    std::optional<std::string> codeSignature(const MachOSlice& slice) const;

private:
    MachOFile(UniqueFd fd, std::uint64_t size) : fd_(std::move(fd)), size_(size) {}
    std::optional<std::string> read(std::uint64_t offset, std::uint64_t length) const;

    UniqueFd fd_;
    std::uint64_t size_ = 0;
};

}  // namespace corvanta
