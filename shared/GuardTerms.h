#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "platform/foundation/FileURL.h"

namespace corvanta::guardterms {

// Not empty and absolute.
inline bool isResolvable(std::string_view path) { return !path.empty() && path.front() == '/'; }

// The first prefix, in list order, that the path equals or lies below.
inline std::optional<std::string_view> firstHitPrefix(std::string_view path, std::span<const std::string_view> prefixes) {
    for (const auto prefix : prefixes)
        if (paths::hasPathPrefix(path, prefix)) return prefix;
    return std::nullopt;
}

inline bool contains(std::span<const std::string_view> texts, std::string_view text) {
    for (const auto candidate : texts)
        if (candidate == text) return true;
    return false;
}

}  // namespace corvanta::guardterms
