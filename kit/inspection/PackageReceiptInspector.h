#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kit/common/CommandRunning.h"

namespace corvanta {

// Finds the installer packages that belong to an application in the system's package database,
// through "/usr/sbin/pkgutil --pkgs". The runner must outlive the inspector.
class PackageReceiptInspector {
public:
    explicit PackageReceiptInspector(const CommandRunning& runner) : runner_(runner) {}

    // The package identifiers, as the tool printed them and sorted, that equal the bundle
    // identifier, continue it with ".", or whose normalised form contains the normalised
    // application name (of 4 or more characters). Empty when the tool fails.
    std::vector<std::string> matchingReceipts(const std::optional<std::string>& bundleIdentifier,
                                              const std::string& appName) const;

private:
    const CommandRunning& runner_;
};

}  // namespace corvanta
