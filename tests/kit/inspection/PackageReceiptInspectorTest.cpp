/*
 * Checks which package receipts are linked to an app, given its bundle identifier and name. The
 * inspector asks pkgutil for all package identifiers and compares them line by line; the fake
 * runner supplies that output. A failed run yields no receipts.
 */
#include "kit/inspection/PackageReceiptInspector.h"

#include <gtest/gtest.h>

#include "testing/FakeCommandRunner.h"

namespace corvanta {
namespace {

const std::vector<std::string> kPkgutil = {"/usr/sbin/pkgutil", "--pkgs"};

TEST(PackageReceiptInspectorTest, MatchesByBundleIdentifierAndNormalisedName) {
    FakeCommandRunner runner;
    // "com.example.et" matches itself and whatever continues it after a dot, in any case, so
    // "com.example.etc" is out. The vendor package matches because it contains "exampletool", the
    // name without its space and capitals. Results are sorted, capitals first.
    runner.answer(kPkgutil,
                  "com.vendor.exampletool.pkg\ncom.example.et.agent\n\ncom.example.etc\ncom.example.et\n"
                  "COM.EXAMPLE.ET.Extras\ncom.apple.pkg.Core\n");
    EXPECT_EQ(PackageReceiptInspector(runner).matchingReceipts("com.example.et", "Example Tool"),
              (std::vector<std::string>{"COM.EXAMPLE.ET.Extras", "com.example.et", "com.example.et.agent",
                                        "com.vendor.exampletool.pkg"}));
    EXPECT_EQ(runner.calls(), (std::vector<FakeCommandRunner::Call>{{"/usr/sbin/pkgutil", {"--pkgs"}}}));
}

TEST(PackageReceiptInspectorTest, AShortNameMatchesOnlyThroughTheBundleIdentifier) {
    FakeCommandRunner runner;
    runner.answer(kPkgutil, "com.vendor.et.pkg\ncom.example.et\n");
    // "E.T." shrinks to "et", which is too short to search for, although the vendor line contains
    // it.
    EXPECT_EQ(PackageReceiptInspector(runner).matchingReceipts("com.example.et", "E.T."),
              std::vector<std::string>{"com.example.et"});
    EXPECT_EQ(PackageReceiptInspector(runner).matchingReceipts(std::nullopt, "E.T."), std::vector<std::string>{});
    // An empty bundle identifier matches nothing by itself.
    runner.answer(kPkgutil, ".hidden\n");
    // ".hidden" is an empty identifier followed by a dot, so a bare prefix comparison would accept
    // it.
    EXPECT_EQ(PackageReceiptInspector(runner).matchingReceipts("", "E.T."), std::vector<std::string>{});
}

TEST(PackageReceiptInspectorTest, LinesAreKeptAsPrinted) {
    FakeCommandRunner runner;
    // One line has a leading blank and the other a trailing one. Neither is trimmed, so neither
    // equals the identifier.
    runner.answer(kPkgutil, " com.example.et\ncom.example.et \n");
    EXPECT_EQ(PackageReceiptInspector(runner).matchingReceipts("com.example.et", "Zed"),
              std::vector<std::string>{});
}

TEST(PackageReceiptInspectorTest, NoReceiptsWhenTheToolFails) {
    FakeCommandRunner runner;
    EXPECT_TRUE(PackageReceiptInspector(runner).matchingReceipts("com.example.et", "Example Tool").empty());
    runner.answer(kPkgutil, CommandResult{1, "com.example.et"});
    EXPECT_TRUE(PackageReceiptInspector(runner).matchingReceipts("com.example.et", "Example Tool").empty());
}

}  // namespace
}  // namespace corvanta
