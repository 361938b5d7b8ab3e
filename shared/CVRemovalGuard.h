#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvanta {

// What the helper found on disk about one application path it was asked to move.
struct CVRemovalFacts {
    std::string resolvedPath;  // canonical absolute path; empty when it could not be resolved
    bool isDirectory = false;
    bool finalComponentIsSymlink = false;   // the named object itself, not followed
    bool resolutionCrossedSymlink = false;  // canonical path differs from the lexically standardised one
    std::uint32_t ownerUID = 0;
    friend bool operator==(const CVRemovalFacts&, const CVRemovalFacts&) = default;
};

// Decides which application bundles the helper may move to the Trash. Each check answers
// nothing (allowed) or the sentence of the first rule that fails.
namespace CVRemovalGuard {

inline constexpr int maxBatchCount = 64;
// The only folders whose direct children may be removed.
inline constexpr std::array<std::string_view, 2> allowedParents{"/Applications", "/Applications/Utilities"};
// Never touched; tried in this order, the first hit is named.
inline constexpr std::array<std::string_view, 11> hardDenyPrefixes{
    "/System", "/bin", "/sbin", "/private", "/Library", "/usr", "/cores", "/Network", "/Volumes", "/etc", "/var"};

// The path as sent, judged before the disk is touched.
std::optional<std::string> staticRejectionReason(std::string_view path);
// The facts gathered afterwards.
std::optional<std::string> rejectionReason(const CVRemovalFacts& facts);

}  // namespace CVRemovalGuard

}  // namespace corvanta
