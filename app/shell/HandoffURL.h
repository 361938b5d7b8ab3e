#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvanta {

// Reading of the hand-off URL "corvanta://uninstall?path=<app>[&source=sentinel]" that the agents
// and the file-manager action open.
namespace HandoffURL {

inline constexpr std::string_view scheme = "corvanta";

struct QueryItem {
    std::string name;
    std::optional<std::string> value;  // nothing when the item has no "="
    friend bool operator==(const QueryItem&, const QueryItem&) = default;
};

// The query items, percent escapes decoded, of a URL whose scheme is exactly `scheme`. Nothing
// for another scheme, for text that is not a URL (no scheme, spaces or control characters,
// malformed escapes) and for text longer than 64 KiB.
std::optional<std::vector<QueryItem>> queryItems(std::string_view url);

// The value of the first item with this exact name; nothing when there is none or it has no value.
std::optional<std::string> firstValue(const std::vector<QueryItem>& items, std::string_view name);

}  // namespace HandoffURL
}  // namespace corvanta
