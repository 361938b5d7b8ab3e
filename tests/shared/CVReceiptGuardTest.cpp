/*
 * Pins the two stages by which a receipt is accepted or refused. The first looks only at the
 * identifier's text, from which the two candidate paths are then built; the second looks at facts
 * about a resolved file, given here as plain values, so no receipt has to exist. Both return the
 * message of the first rule that fails, or nothing when all pass. The tables therefore hold rows
 * that break several rules at once, and changing the order of the rules changes the expected
 * messages.
 */
#include "shared/CVReceiptGuard.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using Reason = std::optional<std::string>;

struct IdentifierCase {
    std::string identifier;
    Reason expected;
};

TEST(CVReceiptGuardStatic, AppliesTheRulesInOrder) {
    // The order is empty, too long, NUL, leading dot, trailing dot, parent reference, invalid
    // character. The length is counted in bytes with 255 allowed: 255 letters pass, while the same
    // letters plus a NUL make 256 and are reported as too long, not as containing a NUL. In the
    // same way "com.." is caught by its trailing dot before its double dot is looked at.
    const IdentifierCase cases[] = {
        {"com.example.pkg", std::nullopt},
        {"A-b_C.9", std::nullopt},
        {std::string(255, 'a'), std::nullopt},
        {"", "The receipt identifier is empty."},
        {std::string(256, 'a'), "The receipt identifier is too long."},
        {std::string(255, 'a') + std::string(1, '\0'), "The receipt identifier is too long."},
        {std::string("\0..x/", 5), "The receipt identifier contains a NUL byte."},
        {".com.example", "The receipt identifier starts with a dot."},
        {"..com", "The receipt identifier starts with a dot."},
        {".", "The receipt identifier starts with a dot."},
        {"com.example.", "The receipt identifier ends with a dot."},
        {"com..", "The receipt identifier ends with a dot."},
        {"com..example", "The receipt identifier contains a parent-directory reference."},
        {"com/../etc x", "The receipt identifier contains a parent-directory reference."},
        {"com.example pkg", "The receipt identifier contains an invalid character."},
        {"com.exämple", "The receipt identifier contains an invalid character."},
        {"com/example", "The receipt identifier contains an invalid character."},
        {"com.example*", "The receipt identifier contains an invalid character."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(CVReceiptGuard::staticIDRejectionReason(c.identifier), c.expected);
    }
}

TEST(CVReceiptGuardPaths, AreTheBomThenThePlist) {
    // The vector comparison fixes the order as well as the names, so swapping the two files fails
    // here.
    EXPECT_EQ(CVReceiptGuard::lexicalPaths("com.example.pkg"),
              (std::vector<std::string>{"/var/db/receipts/com.example.pkg.bom",
                                        "/var/db/receipts/com.example.pkg.plist"}));
}

// Facts that pass every rule; each refused row below spoils one or two of them, which ties its
// message to that change.
CVReceiptFacts allowedFacts() {
    return {.resolvedPath = "/private/var/db/receipts/com.example.pkg.bom",
            .isRegularFile = true,
            .finalComponentIsSymlink = false,
            .ownerUID = 0,
            .hardLinkCount = 1};
}

// The unnamed namespace keeps this type local to the file. The other guard tests define a
// FactsCase with different fields, which would otherwise clash when linked into one program.
struct FactsCase {
    const char* description;
    CVReceiptFacts facts;
    Reason expected;
};

TEST(CVReceiptGuardFacts, AppliesTheRulesInOrder) {
    // Each change works on a fresh copy, so a row can't carry its spoiled facts over into the
    // next.
    auto with = [](auto change) {
        CVReceiptFacts facts = allowedFacts();
        change(facts);
        return facts;
    };
    // Both spellings of the folder are accepted because /var is a link to /private/var on macOS,
    // so a resolved path usually has the longer one. The extension is compared without regard to
    // case, and a file named just ".bom" counts as having none. The link rule comes before the
    // regular-file rule, so a link is named as such even though it also fails the latter. The link
    // count must be exactly 1: both 2 and 0 are refused.
    const FactsCase cases[] = {
        {"allowed", allowedFacts(), std::nullopt},
        {"lexical folder plist", with([](auto& f) { f.resolvedPath = "/var/db/receipts/com.example.pkg.plist"; }),
         std::nullopt},
        {"upper-case BOM", with([](auto& f) { f.resolvedPath = "/private/var/db/receipts/com.example.pkg.BOM"; }),
         std::nullopt},
        {"empty", with([](auto& f) { f.resolvedPath = ""; f.ownerUID = 501; }),
         "The receipt path could not be resolved."},
        {"relative", with([](auto& f) { f.resolvedPath = "var/db/receipts/x.bom"; }),
         "The receipt path could not be resolved."},
        {"subfolder", with([](auto& f) { f.resolvedPath = "/private/var/db/receipts/sub/x.bom"; }),
         "The resolved receipt is not directly inside the installer-receipts directory."},
        {"elsewhere", with([](auto& f) { f.resolvedPath = "/etc/x.plist"; f.isRegularFile = false; }),
         "The resolved receipt is not directly inside the installer-receipts directory."},
        {"other extension", with([](auto& f) { f.resolvedPath = "/var/db/receipts/x.txt"; f.hardLinkCount = 2; }),
         "The resolved receipt is not a .bom or .plist file."},
        {"no extension", with([](auto& f) { f.resolvedPath = "/var/db/receipts/.bom"; }),
         "The resolved receipt is not a .bom or .plist file."},
        {"link", with([](auto& f) { f.finalComponentIsSymlink = true; f.isRegularFile = false; }),
         "The receipt is a symbolic link."},
        {"folder", with([](auto& f) { f.isRegularFile = false; f.ownerUID = 501; }),
         "The receipt is not a regular file."},
        {"user-owned", with([](auto& f) { f.ownerUID = 501; f.hardLinkCount = 2; }),
         "The receipt is not system-owned (does not require elevation)."},
        {"two links", with([](auto& f) { f.hardLinkCount = 2; }),
         "The receipt has extra hard links; refusing for safety."},
        {"no links", with([](auto& f) { f.hardLinkCount = 0; }),
         "The receipt has extra hard links; refusing for safety."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(CVReceiptGuard::receiptRejectionReason(c.facts), c.expected);
    }
}

TEST(CVReceiptGuardConstants, HaveTheirContractValues) {
    EXPECT_EQ(CVReceiptGuard::maxBatchCount, 128);
    EXPECT_EQ(CVReceiptGuard::lexicalReceiptsDir, "/var/db/receipts");
    EXPECT_EQ(CVReceiptGuard::allowedExtensions[0], "bom");
    EXPECT_EQ(CVReceiptGuard::allowedExtensions[1], "plist");
}

}  // namespace
}  // namespace corvanta
