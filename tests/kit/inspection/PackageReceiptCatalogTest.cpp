/*
 * Checks how installer receipts turn into records that pair a package with the app it installed.
 * primaryAppPath chooses one bundle path from a listing of installed files and an install prefix.
 * load does this for each .bom file in a folder, taking the prefix from the property list beside
 * it and the listing from lsbom. The fixture writes the receipt files, while the fake runner
 * supplies the listings.
 */
#include "kit/inspection/PackageReceiptCatalog.h"

#include <gtest/gtest.h>

#include "platform/plist/PropertyList.h"
#include "testing/FakeCommandRunner.h"
#include "testing/FixtureFiles.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

TEST(PackageReceiptCatalogTest, PrimaryAppPath) {
    struct Case {
        const char* name;
        std::string listing;
        std::string prefix;
        std::optional<std::string> expected;
    };
    // Fewer path parts win, then string order: "./Z.app" beats "./Folder/A.app", but "./A.app"
    // beats "./B.app". A bundle inside another never qualifies, even when the outer one has no
    // line of its own. Prefix and entry are both cleaned before joining, so
    // "/Applications/./x/..//" becomes "/Applications" and "././/Example.app" becomes
    // "Example.app".
    const std::vector<Case> cases = {
        {"the shallowest bundle",
         "./Applications\n./Applications/Example.app\n./Applications/Example.app/Contents/Library/LoginItems/Helper.app\n"
         "./Library/Example/Tool.app\n",
         "/", "/Applications/Example.app"},
        {"a relative prefix", "./Example.app\n", "Applications", "/Applications/Example.app"},
        {"an empty prefix", "./Example.app\n", "", "/Example.app"},
        {"equal depth: string order", "./B.app\n./A.app\n", "/", "/A.app"},
        {"shallower beats string order", "./Folder/A.app\n./Z.app\n", "/", "/Z.app"},
        {"the outer bundle", "./Outer.app/Contents/Inner.app\n./Outer.app\n", "/", "/Outer.app"},
        {"only a nested bundle", "./Outer.app/Contents/Inner.app\n", "/", std::nullopt},
        {"dots and blanks", ".\n./\n  ./Example.app \t\n\n", "/", "/Example.app"},
        {"the extension in any case", "./Tools/Example.APP\n", "/opt/", "/opt/Tools/Example.APP"},
        {"a prefix with dots and doubled slashes", "././/Example.app\n", "/Applications/./x/..//", "/Applications/Example.app"},
        {"no bundle at all", "./usr/local/bin/tool\n./Library\n", "/", std::nullopt},
        {"an empty listing", "", "/", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PackageReceiptCatalog::primaryAppPath(c.listing, c.prefix), c.expected);
    }
}

class PackageReceiptCatalogFolder : public ::testing::Test {
protected:
    // The prefix is a property list value, not a string, so a test can store one of the wrong
    // type. Without a prefix no property list is written at all.
    void receipt(const std::string& packageID, std::optional<PlistValue> installPrefix = std::nullopt) {
        // The file may be empty because its contents are never decoded here; the listing comes
        // from the runner.
        fixture::writeFile(receipts_ + "/" + packageID + ".bom", "");
        if (installPrefix) {
            fixture::writeFile(receipts_ + "/" + packageID + ".plist",
                             xmlPropertyList(PlistValue(PlistValue::Dictionary{{"InstallPrefixPath", *installPrefix},
                                                                               {"PackageIdentifier", packageID}})));
        }
    }
    void listing(const std::string& packageID, const std::string& bomText) {
        // The answer is tied to this exact command line, so the path must be built the same way as
        // in receipt().
        runner_.answer({"/usr/bin/lsbom", "-s", receipts_ + "/" + packageID + ".bom"}, bomText);
    }

    TemporaryFolder folder_;
    std::string receipts_ = folder_.path() + "/receipts";
    FakeCommandRunner runner_;
};

TEST_F(PackageReceiptCatalogFolder, ListsReceiptsWithTheirApplications) {
    // A prefix without a leading slash is taken from the root, giving "/Applications/Example.app".
    receipt("com.example.tool", PlistValue("Applications"));
    listing("com.example.tool", "./Example.app\n./Example.app/Contents/Info.plist\n");
    receipt("org.example.cli", PlistValue(PlistValue::Array{}));  // a prefix of the wrong type reads as "/"
    listing("org.example.cli", "./usr/local/bin/cli\n");
    // Has neither a property list nor a listing, and still gets a record, just without an
    // application.
    receipt("net.example.nolisting");
    // Apple's own packages are left out, whatever the case of the prefix.
    receipt("com.apple.pkg.Core");
    receipt("Com.Apple.Foo");
    // A hidden file, another extension and a bare ".bom" with no package name are all ignored.
    // "Upper.BOM" counts, since the extension is matched in any case.
    fixture::writeFile(receipts_ + "/.hidden.bom", "");
    fixture::writeFile(receipts_ + "/readme.txt", "");
    fixture::writeFile(receipts_ + "/.bom", "");
    fixture::writeFile(receipts_ + "/Upper.BOM", "");
    // Answered directly because listing() appends a lowercase ".bom".
    runner_.answer({"/usr/bin/lsbom", "-s", receipts_ + "/Upper.BOM"}, "./Upper.app\n");

    EXPECT_EQ(PackageReceiptCatalog::load(FileURL::directory(receipts_), runner_),
              (std::vector<PackageReceiptRecord>{
                  {"Upper", "/Upper.app"},
                  {"com.example.tool", "/Applications/Example.app"},
                  {"net.example.nolisting", std::nullopt},
                  {"org.example.cli", std::nullopt},
              }));
    // One lsbom run for each record returned, so the Apple receipts were dropped before any
    // command was spent on them.
    EXPECT_EQ(runner_.calls().size(), 4u);
}

TEST_F(PackageReceiptCatalogFolder, AFailingListingGivesNoApplication) {
    receipt("com.example.tool");
    // The output names a bundle, but a non-zero exit status means it is not used. The receipt
    // itself is kept.
    runner_.answer({"/usr/bin/lsbom", "-s", receipts_ + "/com.example.tool.bom"}, CommandResult{1, "./Example.app"});
    EXPECT_EQ(PackageReceiptCatalog::load(FileURL::directory(receipts_), runner_),
              (std::vector<PackageReceiptRecord>{{"com.example.tool", std::nullopt}}));
}

TEST_F(PackageReceiptCatalogFolder, AnUnreadableFolderGivesNothing) {
    EXPECT_TRUE(PackageReceiptCatalog::load(FileURL::directory(folder_.path() + "/missing"), runner_).empty());
    EXPECT_TRUE(runner_.calls().empty());
}

}  // namespace
}  // namespace corvanta
