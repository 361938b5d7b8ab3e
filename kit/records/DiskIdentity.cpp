/*
 * Takes the identity of a file-system object from lstat, stores it as JSON and hashes it. A fresh
 * identity and a decoded one meet in the same three unsigned fields, so they can be compared
 * directly.
 */
#include "kit/records/DiskIdentity.h"

#include <sys/stat.h>

#include <limits>

#include "kit/common/HashCombine.h"

namespace corvanta {
namespace {

// Accepts a number held as signed if it is not negative, and throws for negative, fractional or
// too large values. The sign is tested first because -1 read as unsigned would wrap to the 64-bit
// maximum and pass a limit of that size.
std::uint64_t unsignedMember(const Json& object, std::string_view key, std::uint64_t maximum) {
    const Json& value = jsonfield::member(object, key);
    const bool fits = value.is_number_unsigned() ||
                      (value.is_number_integer() && value.get<std::int64_t>() >= 0);
    if (!fits || value.get<std::uint64_t>() > maximum)
        throw JsonDecodeError("member \"" + std::string(key) + "\" is not an unsigned integer in range");
    return value.get<std::uint64_t>();
}

}  // namespace

std::optional<DiskIdentity> DiskIdentity::current(const FileURL& url) {
    struct stat info {};
    if (::lstat(url.path.c_str(), &info) != 0) return std::nullopt;
    return of(info);
}

DiskIdentity DiskIdentity::of(const struct stat& info) {
    // For example, a signed device number of -2 becomes 4294967294 here and stays so when widened
    // to 64 bits.
    return DiskIdentity{
        .device = static_cast<std::uint32_t>(info.st_dev),
        .fileNumber = static_cast<std::uint64_t>(info.st_ino),
        .fileType = static_cast<std::uint32_t>(info.st_mode & S_IFMT),
    };
}

void to_json(Json& json, const DiskIdentity& identity) {
    json = Json{{"device", identity.device}, {"fileNumber", identity.fileNumber}, {"fileType", identity.fileType}};
}

void from_json(const Json& json, DiskIdentity& identity) {
    if (!json.is_object()) throw JsonDecodeError("a disk identity is not an object");
    identity.device = unsignedMember(json, "device", std::numeric_limits<std::uint64_t>::max());
    identity.fileNumber = unsignedMember(json, "fileNumber", std::numeric_limits<std::uint64_t>::max());
    // The 32-bit limit is enforced before the cast, so the cast cannot cut off bits.
    identity.fileType =
        static_cast<std::uint32_t>(unsignedMember(json, "fileType", std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace corvanta

std::size_t std::hash<corvanta::DiskIdentity>::operator()(const corvanta::DiskIdentity& identity) const noexcept {
    std::size_t seed = 0;
    corvanta::hashCombine(seed, identity.device);
    corvanta::hashCombine(seed, identity.fileNumber);
    corvanta::hashCombine(seed, identity.fileType);
    return seed;
}
