#pragma once

#include <optional>
#include <string>

#include "kit/records/AppIdentity.h"
#include "platform/foundation/FileURL.h"
#include "platform/foundation/Json.h"

namespace corvanta {

// One application found on disk; identified by its bundle URL.
struct InstalledApplication {
    FileURL url{};
    std::string name{};
    std::optional<std::string> bundleIdentifier{};
    std::optional<std::string> version{};  // the bundle's short version string
    bool isSystemApplication = false;    // the bundle lies under "/System/"

    const FileURL& id() const { return url; }
    // Name and bundle identifier only; everything else absent or empty.
    AppIdentity basicIdentity() const;

    friend bool operator==(const InstalledApplication&, const InstalledApplication&) = default;
};

void to_json(Json& json, const InstalledApplication& application);
void from_json(const Json& json, InstalledApplication& application);

}  // namespace corvanta

template <>
struct std::hash<corvanta::InstalledApplication> {
    std::size_t operator()(const corvanta::InstalledApplication& application) const noexcept;
};
