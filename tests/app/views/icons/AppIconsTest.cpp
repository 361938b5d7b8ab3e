/*
 * Checks how an application's icon is read from its bundle, first directly from the file and then
 * through the loader that works in the background. The helpers make picture bytes in memory, and
 * the fixture writes them into small bundles inside a temporary folder. Solid colours are used so
 * that one pixel is enough to tell whether the right picture was decoded. A null image stands for
 * any icon that could not be read.
 */
#include "app/views/icons/AppIconFile.h"
#include "app/views/icons/AppIconLoader.h"
#include "testing/BundleBuilder.h"
#include "testing/IcnsWriter.h"
#include "testing/TemporaryFolder.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

std::string solidIcns(IconPixel pixel) {
    return icnsFile(std::vector<IconPixel>(std::size_t(icnsSide * icnsSide), pixel));
}

// Encodes through a buffer in memory, so no image file is needed beside the bundle. The default
// side is 32 pixels; one case asks for 512 to try a larger picture.
std::string pngBytes(QColor colour, int side = 32) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// An .icns whose only picture is a JPEG 2000 stream, as large icons are stored; it cannot be decoded here.
std::string jpeg2000Icns() {
    // The explicit length of 12 is needed because the text begins with zero bytes, at which a
    // plain string conversion would stop. With the 200 filler bytes the stream is 212 bytes long.
    const std::string stream = std::string("\0\0\0\x0cjP  \r\n\x87\n", 12) + std::string(200, '\x11');
    std::string element = "ic10";
    // The length counts the element's own 8 header bytes: 212 + 8 = 220. The loop writes it with
    // the highest byte first, as 00 00 00 DC.
    const std::uint32_t length = std::uint32_t(stream.size() + 8);
    for (int shift = 24; shift >= 0; shift -= 8) element.push_back(char((length >> shift) & 0xFF));
    std::string file = "icns";
    // By now the element holds its 8 header bytes, so the total is 8 + 212 + 8 = 228, the last 8
    // being the file's own header.
    const std::uint32_t total = std::uint32_t(element.size() + stream.size() + 8);
    for (int shift = 24; shift >= 0; shift -= 8) file.push_back(char((total >> shift) & 0xFF));
    return file + element + stream;
}

class AppIconsTest : public ::testing::Test {
protected:
    // A bundle naming `iconName` in its Info.plist, with `bytes` at `fileName` in its resources.
    QString bundle(const std::string& name, const std::optional<std::string>& iconName, const std::string& fileName,
                   const std::string& bytes) {
        // Without an icon name the plist key is left out, and with an empty file name no resource
        // is written. The bundle's path comes from the name, so names must differ within one test.
        BundleBuilder builder(home.path() + "/" + name + ".app");
        if (iconName) builder.info("CFBundleIconFile", *iconName);
        if (!fileName.empty()) builder.fileContents("Contents/Resources/" + fileName, bytes);
        return QString::fromStdString(builder.build());
    }

    TemporaryFolder home;
};

TEST_F(AppIconsTest, ReadsTheNamedIcnsOrPngAndFallsBackToNothingForAnythingElse) {
    const IconPixel red{220, 20, 30, 255};
    struct Case {
        const char* name;
        std::optional<std::string> iconName;
        std::string fileName;
        std::string bytes;
        bool decodes;
    };
    // The name may come with or without its extension. A file without the plist key is not
    // searched for, and a name that climbs out of the resources folder gives no icon.
    const Case cases[] = {
        {"WithoutExtension", "AppIcon", "AppIcon.icns", solidIcns(red), true},
        {"WithExtension", "AppIcon.icns", "AppIcon.icns", solidIcns(red), true},
        {"Png", "Icon.png", "Icon.png", pngBytes(QColor(220, 20, 30)), true},
        {"LargePng", "Icon.png", "Icon.png", pngBytes(QColor(220, 20, 30), 512), true},
        {"NoKey", std::nullopt, "AppIcon.icns", solidIcns(red), false},
        {"Missing", "AppIcon", "", "", false},
        {"Broken", "AppIcon", "AppIcon.icns", "icns\0\0\0\x40garbage", false},
        {"Truncated", "AppIcon", "AppIcon.icns", solidIcns(red).substr(0, 900), false},
        {"Jpeg2000Only", "AppIcon", "AppIcon.icns", jpeg2000Icns(), false},
        {"OutsideResources", "../Info.plist", "AppIcon.icns", solidIcns(red), false},
        {"AssetCatalogOnly", "Assets.car", "Assets.car", std::string(4096, 'x'), false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const QImage icon = AppIconFile::load(bundle(test.name, test.iconName, test.fileName, test.bytes));
        EXPECT_EQ(!icon.isNull(), test.decodes);
        if (test.decodes) {
            EXPECT_LE(icon.width(), AppIconFile::keptSide);
            // The centre is read because it exists at whatever size was kept. QColor::rgb() leaves
            // out transparency, so just the colour is compared.
            EXPECT_EQ(icon.pixelColor(icon.width() / 2, icon.height() / 2).rgb(), QColor(220, 20, 30).rgb());
        }
    }
}

// Extends the file to 50 × 1,048,576 = 52,428,800 bytes. Its start remains a valid icon, so a null
// result comes from the size and not from the content.
TEST_F(AppIconsTest, AFileOverTheCapIsNotRead) {
    const QString path = bundle("Huge", "AppIcon", "AppIcon.icns", solidIcns({0, 0, 255, 255}));
    const std::string file = path.toStdString() + "/Contents/Resources/AppIcon.icns";
    // A valid icon followed by padding up to 50 MiB.
    ASSERT_EQ(::truncate(file.c_str(), 50LL << 20), 0);
    EXPECT_TRUE(AppIconFile::load(path).isNull());
}

TEST_F(AppIconsTest, TheLoaderDecodesOnAWorkerOnceAndAnnouncesEachBundle) {
    const QString painted = bundle("Painted", "AppIcon", "AppIcon.icns", solidIcns({10, 200, 40, 255}));
    const QString plain = bundle("Plain", std::nullopt, "", "");
    AppIconLoader loader;
    // The spy is connected before the first request, so that no announcement can be missed.
    QSignalSpy loaded(&loader, &AppIconLoader::loaded);
    EXPECT_TRUE(loader.icon(painted).isNull());  // not yet: it loads in the background
    EXPECT_TRUE(loader.icon(plain).isNull());
    EXPECT_TRUE(loader.icon(painted).isNull());
    // Two announcements for three requests: the repeated one joins the load already asked for, and
    // the bundle without an icon is announced too. The macro keeps the event loop running while it
    // waits, which lets results arrive from the worker.
    QTRY_COMPARE(loaded.count(), 2);
    EXPECT_EQ(loader.icon(painted).pixelColor(64, 64).rgb(), QColor(10, 200, 40).rgb());
    EXPECT_TRUE(loader.icon(plain).isNull());
    // The null result is remembered like a picture, so asking for the plain bundle again does not
    // start another load.
    EXPECT_EQ(loader.requested(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(loaded.count(), 2);  // asking again read nothing again
}

}  // namespace
}  // namespace corvanta
