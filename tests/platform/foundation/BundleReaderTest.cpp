/*
 * Writes small bundles into a temporary folder and reads them back through BundleReader, by path
 * or relative to an open folder. The cases separate two outcomes that callers must not confuse:
 * something that isn't a folder gives no bundle, while a folder whose Info.plist is absent or
 * unusable gives a bundle with an empty dictionary. The plists are produced by the project's own
 * XML and binary writers, apart from the hand-written old-style and broken ones.
 */
#include "platform/foundation/BundleReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/foundation/FileIO.h"
#include "platform/foundation/UniqueFd.h"
#include "platform/plist/PropertyList.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

// GoogleTest builds a new fixture object for each test, so the bundles of one test are never seen
// by another.
class BundleReaderTest : public ::testing::Test {
protected:
    // Creates the parent folders first, as the atomic write doesn't. The checks are EXPECT because
    // ASSERT can't be used in a function that returns a value; a failed write is therefore
    // reported but the test goes on.
    std::string write(const std::string& relativePath, const std::string& bytes) {
        const std::string path = folder.path() + "/" + relativePath;
        EXPECT_TRUE(createDirectories(path.substr(0, path.rfind('/'))));
        EXPECT_TRUE(writeFileAtomically(path, bytes));
        return path;
    }
    // LSUIElement is a boolean on purpose: it shows that string() gives nothing for a value of
    // another type, while value() still finds it.
    static PlistValue info(const std::string& identifier) {
        return PlistValue::Dictionary{{"CFBundleIdentifier", identifier}, {"CFBundleShortVersionString", "1.2"}, {"LSUIElement", true}};
    }
    TemporaryFolder folder;
};

TEST_F(BundleReaderTest, ReadsApplicationsInEitherFormat) {
    write("Xml.app/Contents/Info.plist", xmlPropertyList(info("com.example.xml")));
    write("Binary.app/Contents/Info.plist", binaryPropertyList(info("com.example.binary")));
    const auto xml = BundleReader::read(folder.path() + "/Xml.app");
    const auto binary = BundleReader::read(folder.path() + "/Binary.app");
    ASSERT_TRUE(xml && binary);
    EXPECT_EQ(xml->bundleIdentifier(), "com.example.xml");
    EXPECT_EQ(binary->bundleIdentifier(), "com.example.binary");
    EXPECT_EQ(binary->string("CFBundleShortVersionString"), "1.2");
    EXPECT_EQ(binary->string("LSUIElement"), std::nullopt);
    EXPECT_EQ(binary->value("LSUIElement")->boolean(), true);
    EXPECT_EQ(binary->bundlePath, folder.path() + "/Binary.app");
}

TEST_F(BundleReaderTest, ReadsOldStyleInfoPlists) {
    // The old-style format has unquoted words as well as quoted strings, and both must come out as
    // plain strings.
    write("Old.app/Contents/Info.plist", "{\n  CFBundleIdentifier = com.example.old;\n  CFBundleShortVersionString = \"3.0\";\n}\n");
    const auto old = BundleReader::read(folder.path() + "/Old.app");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->bundleIdentifier(), "com.example.old");
    EXPECT_EQ(old->string("CFBundleShortVersionString"), "3.0");
}

TEST_F(BundleReaderTest, ReadsFrameworkLayouts) {
    write("Flat.framework/Resources/Info.plist", xmlPropertyList(info("com.example.flat")));
    write("Deep.framework/Versions/A/Resources/Info.plist", xmlPropertyList(info("com.example.deep")));
    // The link target is relative, so it resolves beside the link to Versions/A. Deep.framework
    // has no Resources folder at its top, which forces the reader to look inside Versions.
    ASSERT_EQ(::symlink("A", (folder.path() + "/Deep.framework/Versions/Current").c_str()), 0);
    EXPECT_EQ(BundleReader::read(folder.path() + "/Flat.framework")->bundleIdentifier(), "com.example.flat");
    EXPECT_EQ(BundleReader::read(folder.path() + "/Deep.framework")->bundleIdentifier(), "com.example.deep");
}

TEST_F(BundleReaderTest, BundlesWithoutAUsableInfoPlistOpenEmpty) {
    ASSERT_TRUE(createDirectories(folder.path() + "/Bare.app/Contents"));
    write("Broken.app/Contents/Info.plist", "<plist><dict><key>CFBundleIdentifier</key>");
    write("Array.app/Contents/Info.plist", xmlPropertyList(PlistValue::Array{"x"}));
    // One byte over the limit is enough for the file to be treated as unusable.
    write("Huge.app/Contents/Info.plist", std::string(BundleReader::maxInfoPlistBytes + 1, ' '));
    ASSERT_TRUE(createDirectories(folder.path() + "/Fifo.app/Contents"));
    // A plain blocking open of a FIFO for reading waits until a writer comes, and none ever does
    // here, so a reader that opened it that way would hang the test.
    ASSERT_EQ(::mkfifo((folder.path() + "/Fifo.app/Contents/Info.plist").c_str(), 0644), 0);
    for (const char* name : {"Bare.app", "Broken.app", "Array.app", "Huge.app", "Fifo.app"}) {
        const auto bundle = BundleReader::read(folder.path() + "/" + name);
        ASSERT_TRUE(bundle) << name;
        EXPECT_EQ(bundle->infoDictionary, PlistValue::Dictionary{}) << name;
        EXPECT_EQ(bundle->bundleIdentifier(), std::nullopt) << name;
    }
}

TEST_F(BundleReaderTest, ReadsOnlyTheAskedKeysRelativeToAnOpenFolder) {
    // CFBundleName is asked for but isn't in the plist, so it must simply be missing from the
    // result. The version and LSUIElement are in the plist but not asked for, and must be left
    // out.
    static constexpr const char* keys[] = {"CFBundleIdentifier", "CFBundleName"};
    write("Apps/Xml.app/Contents/Info.plist", xmlPropertyList(info("com.example.xml")));
    write("Apps/File.app", "not a folder");
    ASSERT_TRUE(createDirectories(folder.path() + "/Apps/Bare.app"));
    const UniqueFd apps(::open((folder.path() + "/Apps").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(apps);

    // The name is looked up in the open folder, while the path given beside it is just recorded as
    // bundlePath; "/recorded/Xml.app" doesn't need to exist.
    const auto xml = BundleReader::readAt(apps.get(), "Xml.app", "/recorded/Xml.app", keys);
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml->infoDictionary, PlistValue(PlistValue::Dictionary{{"CFBundleIdentifier", "com.example.xml"}}));
    EXPECT_EQ(xml->bundlePath, "/recorded/Xml.app");
    EXPECT_EQ(BundleReader::read(folder.path() + "/Apps/Xml.app", keys)->infoDictionary, xml->infoDictionary);
    EXPECT_EQ(BundleReader::readAt(apps.get(), "Bare.app", "Bare.app", keys)->infoDictionary, PlistValue::Dictionary{});
    EXPECT_FALSE(BundleReader::readAt(apps.get(), "File.app", "File.app", keys));
    EXPECT_FALSE(BundleReader::readAt(apps.get(), "Missing.app", "Missing.app", keys));
}

TEST_F(BundleReaderTest, OnlyFoldersAreBundles) {
    write("File.app", "not a folder");
    EXPECT_FALSE(BundleReader::read(folder.path() + "/File.app"));
    EXPECT_FALSE(BundleReader::read(folder.path() + "/Missing.app"));
}

}  // namespace
}  // namespace corvanta
