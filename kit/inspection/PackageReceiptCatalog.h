#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/common/CommandRunning.h"
#include "platform/foundation/FileURL.h"

namespace corvanta {

// An installer package that macOS recorded, and the application bundle it installed.
struct PackageReceiptRecord {
    std::string packageID;  // the receipt's file name without ".bom"
    // Absolute and standardised; absent when the package installed no application bundle or its
    // bill of materials could not be read.
    std::optional<std::string> primaryPayloadAppPath;
    friend bool operator==(const PackageReceiptRecord&, const PackageReceiptRecord&) = default;
};

// Reads the installer receipts folder. Fails quietly: what cannot be read contributes nothing.
namespace PackageReceiptCatalog {

// Every receipt not of Apple's own packages ("com.apple." in any case), sorted by package
// identifier; runs "/usr/bin/lsbom -s" once per receipt.
std::vector<PackageReceiptRecord> load(const FileURL& receiptsDirectory, const CommandRunning& runner);
// The shallowest application bundle of a bill-of-materials listing (the first in string order
// among equally shallow ones), never one nested in another bundle, below the install prefix.
std::optional<std::string> primaryAppPath(std::string_view bomText, std::string_view installPrefix);

}  // namespace PackageReceiptCatalog

}  // namespace corvanta
