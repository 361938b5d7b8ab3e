#pragma once

#include <string_view>

#include "shared/JoinedText.h"

namespace corvanta {

// Bundle identifier of the application; the signing identifier the helper demands of its callers.
inline constexpr std::string_view cvAppBundleIdentifier = "com.dwo.corvanta";
// Bundle identifier, executable name and signing identifier of the privileged helper.
inline constexpr std::string_view cvHelperIdentifier = "com.dwo.corvanta.helper";
// The helper's one argument: the option, then the path of the only executable it serves. The
// path lives in the root-owned unit that starts the helper, so only root can change it.
inline constexpr std::string_view cvHelperTrustedClientOption = "--trusted-client";
// The service the helper listens on; the same text as cvHelperIdentifier but a constant of its own.
inline constexpr std::string_view cvHelperMachServiceName = "com.dwo.corvanta.helper";
// Bundle identifier and executable name of the Trash sentinel agent.
inline constexpr std::string_view cvSentinelIdentifier = "com.dwo.corvanta.sentinel";
inline constexpr std::string_view cvHelperPlistName = "com.dwo.corvanta.helper.plist";
inline constexpr std::string_view cvSentinelPlistName = "com.dwo.corvanta.sentinel.plist";
// Job label of the weekly leftover-check agent; the headless check recognises itself by it.
inline constexpr std::string_view cvLeftoverCheckIdentifier = "com.dwo.corvanta.leftovercheck";

namespace detail {
inline constexpr std::string_view plistSuffix = ".plist";
}  // namespace detail

inline constexpr std::string_view cvLeftoverCheckPlistName =
    JoinedText<cvLeftoverCheckIdentifier, detail::plistSuffix>::value;

// The protocol version the helper reports; the application accepts exactly this one.
inline constexpr std::string_view cvHelperVersion = "4";

}  // namespace corvanta
