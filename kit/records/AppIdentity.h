#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Json.h"

namespace corvanta {

// Who an application is, as far as the analysis could learn it.
struct AppIdentity {
    std::string name{};
    std::optional<std::string> bundleIdentifier{};
    std::optional<std::string> signingIdentifier{};
    std::optional<std::string> teamIdentifier{};
    std::vector<std::string> packageReceipts{};
    // Changeable after construction; an absent list differs from an empty one.
    std::optional<std::vector<std::string>> backgroundServiceIdentifiers{};
    std::optional<std::vector<std::string>> applicationGroups{};

    // The launchd job labels the application owns; empty when they were never filled in.
    std::vector<std::string> serviceIdentifiers() const;
    // Bundle identifier, signing identifier and name, in this order, trimmed, empty ones dropped;
    // neither lower-cased nor de-duplicated.
    std::vector<std::string> searchTerms() const;

    friend bool operator==(const AppIdentity&, const AppIdentity&) = default;
};

void to_json(Json& json, const AppIdentity& identity);
void from_json(const Json& json, AppIdentity& identity);

}  // namespace corvanta

template <>
struct std::hash<corvanta::AppIdentity> {
    std::size_t operator()(const corvanta::AppIdentity& identity) const noexcept;
};
