#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>


namespace corvanta {

// Finds what applications that are no longer installed have left behind. Read-only.
class OrphanScanner {
public:
    // Identifier rules: pure functions of their text arguments, never touching the disk.

    // Bundle-identifier prefixes of software kits that many applications embed; never reported.
    static const std::set<std::string>& knownSharedSDKComponentPrefixes();

    // The identifier a file or folder is named after, with ".savedState", ".plist", ".lockfile"
    // and ".cache" each stripped once in that order; none for fewer than three labels, odd
    // characters, or the operating system's own identifiers.
    static std::optional<std::string> inferredBundleIdentifier(std::string_view name);
    // True when an installed identifier (`installedLower`, lower-cased) equals the identifier, is
    // a parent of it, or is a child of it.
    static bool hasInstalledOwner(std::string_view identifier, const std::set<std::string>& installedLower);
    // True when the identifier names test or sample data.
    static bool isLikelyTestFixture(std::string_view identifier);
    // True when the identifier is, or continues with ".", "-" or "_", a listed software-kit prefix.
    static bool isKnownSharedSDKComponent(std::string_view identifier);
    // The developer part of an identifier, lower-cased: the first two labels, or three under a
    // multi-tenant host; none when the identifier does not look like a reverse-DNS name.
    static std::optional<std::string> vendorPrefix(std::string_view identifier);
    // True for a first label that starts a reverse-DNS name: a common top-level word or any
    // two-character label.
    static bool isReverseDNSPrefix(std::string_view label);
    // The pieces of an identifier between dots, empty pieces dropped.
    static std::vector<std::string> identifierLabels(std::string_view identifier);

};

}  // namespace corvanta
