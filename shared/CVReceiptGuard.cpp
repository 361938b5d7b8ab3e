/*
 * Judges receipts in two stages without touching the disk. staticIDRejectionReason looks at the
 * identifier's text, lexicalPaths turns an accepted one into its file paths, and
 * receiptRejectionReason judges the facts gathered about one such file. The first failing rule
 * supplies the sentence, so the order of the tests decides which message is given.
 */
#include "shared/CVReceiptGuard.h"

#include "platform/foundation/FileURL.h"
#include "shared/GuardTerms.h"

namespace corvanta::CVReceiptGuard {
namespace {

constexpr std::size_t maxIdentifierBytes = 255;

bool isAllowedIdentifierCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.' ||
           c == '_';
}

// Only ASCII capitals lower-case into the letters of "bom" and "plist", so an ASCII mapping
// decides membership exactly as a full Unicode one would.
std::string asciiLowercased(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

std::optional<std::string> staticIDRejectionReason(std::string_view identifier) {
    if (identifier.empty()) return "The receipt identifier is empty.";
    if (identifier.size() > maxIdentifierBytes) return "The receipt identifier is too long.";
    // The loop below would refuse this byte too; testing it here gives the more exact sentence.
    if (identifier.find('\0') != std::string_view::npos) return "The receipt identifier contains a NUL byte.";
    if (identifier.starts_with('.')) return "The receipt identifier starts with a dot.";
    if (identifier.ends_with('.')) return "The receipt identifier ends with a dot.";
    // Single dots are allowed characters, so "com..example" would pass the loop below and must be
    // caught here.
    if (identifier.find("..") != std::string_view::npos)
        return "The receipt identifier contains a parent-directory reference.";
    // Bytes of multi-byte characters are never allowed, so every non-ASCII character fails here.
    for (const char c : identifier)
        if (!isAllowedIdentifierCharacter(c)) return "The receipt identifier contains an invalid character.";
    return std::nullopt;
}

std::vector<std::string> lexicalPaths(std::string_view identifier) {
    std::vector<std::string> result;
    // The identifier is joined in unescaped, hence the need for the static check.
    // "com.example.tool" gives /var/db/receipts/com.example.tool.bom, then the same with .plist.
    for (const auto extension : allowedExtensions)
        result.push_back(std::string(lexicalReceiptsDir) + "/" + std::string(identifier) + "." + std::string(extension));
    return result;
}

std::optional<std::string> receiptRejectionReason(const CVReceiptFacts& facts) {
    const std::string_view resolved = facts.resolvedPath;
    if (!guardterms::isResolvable(resolved)) return "The receipt path could not be resolved.";
    // The parent must be the receipts folder itself: /var/db/receipts/sub/a.bom has the parent
    // /var/db/receipts/sub and is refused.
    if (!guardterms::contains(allowedResolvedParents, paths::deletingLastPathComponent(resolved)))
        return "The resolved receipt is not directly inside the installer-receipts directory.";
    if (!guardterms::contains(allowedExtensions, asciiLowercased(paths::pathExtension(resolved))))
        return "The resolved receipt is not a .bom or .plist file.";
    if (facts.finalComponentIsSymlink) return "The receipt is a symbolic link.";
    if (!facts.isRegularFile) return "The receipt is not a regular file.";
    if (facts.ownerUID != 0) return "The receipt is not system-owned (does not require elevation).";
    // With a second link the file would still be reachable under its other name after a move. A
    // count of 0, the default in unfilled facts, is refused as well.
    if (facts.hardLinkCount != 1) return "The receipt has extra hard links; refusing for safety.";
    return std::nullopt;
}

}  // namespace corvanta::CVReceiptGuard
