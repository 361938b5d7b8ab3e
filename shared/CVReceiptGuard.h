#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvanta {

// What the helper found on disk about one receipt file.
struct CVReceiptFacts {
    std::string resolvedPath;  // canonical absolute path; empty when it could not be resolved
    bool isRegularFile = false;
    bool finalComponentIsSymlink = false;  // the file itself, not followed
    std::uint32_t ownerUID = 0;
    std::uint64_t hardLinkCount = 0;
    friend bool operator==(const CVReceiptFacts&, const CVReceiptFacts&) = default;
};

// Decides which installer-receipt files the helper may move to the Trash. Each check answers
// nothing (allowed) or the sentence of the first rule that fails.
namespace CVReceiptGuard {

inline constexpr int maxBatchCount = 128;
inline constexpr std::string_view lexicalReceiptsDir = "/var/db/receipts";
// The receipts folder as it may read once resolved.
inline constexpr std::array<std::string_view, 2> allowedResolvedParents{"/private/var/db/receipts",
                                                                       "/var/db/receipts"};
// The files that belong to one identifier, in this order.
inline constexpr std::array<std::string_view, 2> allowedExtensions{"bom", "plist"};

// The identifier as sent, judged before the disk is touched.
std::optional<std::string> staticIDRejectionReason(std::string_view identifier);
// The identifier's receipt files in the order of allowedExtensions; only for identifiers that
// passed the static check.
std::vector<std::string> lexicalPaths(std::string_view identifier);
// The facts gathered about one of those files.
std::optional<std::string> receiptRejectionReason(const CVReceiptFacts& facts);

}  // namespace CVReceiptGuard

}  // namespace corvanta
