#pragma once

#include <cstdint>
#include <optional>

#include "platform/foundation/FileURL.h"
#include "platform/foundation/Json.h"

struct stat;

namespace corvanta {

// Which file-system object a path named at one moment, taken without following a final link.
struct DiskIdentity {
    // st_dev as its unsigned 32-bit pattern, widened with zero bits, so that a stored identity
    // compares equal to a fresh one whatever the sign of the platform's device type.
    std::uint64_t device = 0;
    std::uint64_t fileNumber = 0;
    // st_mode & S_IFMT: the file-type bits only.
    std::uint32_t fileType = 0;

    // The identity of the item at `url` (lstat); absent when it cannot be examined for any reason.
    static std::optional<DiskIdentity> current(const FileURL& url);
    // The identity an lstat record describes.
    static DiskIdentity of(const struct stat& info);

    friend bool operator==(const DiskIdentity&, const DiskIdentity&) = default;
};

void to_json(Json& json, const DiskIdentity& identity);
void from_json(const Json& json, DiskIdentity& identity);

}  // namespace corvanta

template <>
struct std::hash<corvanta::DiskIdentity> {
    std::size_t operator()(const corvanta::DiskIdentity& identity) const noexcept;
};
