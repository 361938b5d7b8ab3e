#pragma once

#include <string_view>

#include "shared/Identifiers.h"
#include "shared/JoinedText.h"
#include "shared/TeamIdentifier.h"

namespace corvanta {

namespace detail {
inline constexpr std::string_view requirementIdentifierOpening = "identifier \"";
inline constexpr std::string_view requirementAnchorAndTeamOpening =
    "\" and anchor apple generic and certificate leaf[subject.OU] = \"";
inline constexpr std::string_view requirementClosing = "\"";
inline constexpr std::string_view teamIdentifier = cvTeamIdentifier;
}  // namespace detail

// What the helper demands of every caller: the application, signed by the maker's team.
inline constexpr std::string_view cvClientCodeSigningRequirement =
    JoinedText<detail::requirementIdentifierOpening, cvAppBundleIdentifier, detail::requirementAnchorAndTeamOpening,
               detail::teamIdentifier, detail::requirementClosing>::value;

// What the application demands of the helper it connects to.
inline constexpr std::string_view cvHelperCodeSigningRequirement =
    JoinedText<detail::requirementIdentifierOpening, cvHelperIdentifier, detail::requirementAnchorAndTeamOpening,
               detail::teamIdentifier, detail::requirementClosing>::value;

// True exactly when the requirement text compiles; both sides refuse to talk when it does not.
bool cvRequirementCompiles(std::string_view requirement);

}  // namespace corvanta
