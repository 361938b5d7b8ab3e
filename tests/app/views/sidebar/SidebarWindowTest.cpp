/*
 * Shows the main window over given applications and checks the pixels, geometry and scrolling of
 * its sidebar, detail header and bulk pick list. Tests that need icons or odd names build bundles
 * in temporary folders, while those about long lists use plain records. The fixture puts
 * applications into the model, shows the root view and lets it settle; tests then grab widgets and
 * compare them with an icon drawn by the same painting function. Icons arrive asynchronously, so
 * icon tests wait for the loader and settle again before they grab.
 */
#include "app/views/design/text/ElidingLabel.h"
#include "app/views/icons/AppIconFile.h"
#include "app/views/detail/AppIconView.h"
#include "app/views/icons/AppIconLoader.h"
#include "app/views/icons/AppIconPainting.h"
#include "app/views/root/RootView.h"
#include "app/views/sidebar/SidebarRowDelegate.h"
#include "app/views/sidebar/SidebarView.h"
#include "testing/BundleBuilder.h"
#include "testing/FindingsFixture.h"
#include "testing/IcnsWriter.h"
#include "kit/analysis/AppDiscoveryService.h"
#include "testing/TemporaryFolder.h"
#include "tests/app/kit/MainWindowGallery.h"
#include "tests/app/kit/Rendering.h"
#include "tools/demo-home/DemoHome.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

// The sidebar and detail header of the main window over applications that are real bundles on disk.
// Scaled pictures differ in the last bits between a window's surface and an image.
bool near(QRgb a, QRgb b) {
    // Allows a difference of 16 in each colour channel and ignores alpha: 0x40 matches 0x50 but
    // not 0x51.
    return std::abs(qRed(a) - qRed(b)) <= 16 && std::abs(qGreen(a) - qGreen(b)) <= 16 && std::abs(qBlue(a) - qBlue(b)) <= 16;
}

class SidebarWindowTest : public ::testing::Test {
protected:
    std::unique_ptr<RootView> show(std::vector<InstalledApplication> applications) {
        // Applications and selection are set before the view exists, so its first layout already
        // has these rows and no application chosen.
        AppModelTestAccess::set(mw.model->applications, std::move(applications));
        AppModelTestAccess::set(mw.model->selectedApplicationID, std::nullopt);
        auto view = mw.showRootView();
        settle();
        return view;
    }

    void settle() { mw.settle(); }

    InstalledApplication bundle(const std::string& name, const std::optional<std::string>& iconBytes,
                                const std::string& identifier = "com.example.app") {
        // The folder takes at most 40 bytes of the name, which keeps the path short when the name
        // has 200; the full name goes into the bundle's information. Names that share their first
        // 40 bytes would land in the same folder.
        BundleBuilder builder(mw.bench.home.path() + "/Applications/" + name.substr(0, 40) + ".app");
        builder.identifier(identifier).name(name);
        // Without bytes, neither the icon key nor the file is written, so such a bundle has no
        // icon of its own.
        if (iconBytes) builder.info("CFBundleIconFile", "AppIcon").fileContents("Contents/Resources/AppIcon.icns", *iconBytes);
        return {FileURL::directory(builder.build()), name, identifier, std::nullopt, false};
    }

    static QRect rowRect(const RootView& view, const std::string& path) {
        const SidebarView& sidebar = view.sidebar();
        // An application that is not listed gives row -1, hence an invalid index and an empty
        // rectangle. The result is in viewport coordinates and moves with scrolling.
        const int row = sidebar.rows().rowOf(SidebarItem::app(FileURL::directory(path)));
        return sidebar.list().visualRect(sidebar.rows().index(row));
    }

    // The pixel `at` (in a 28-point icon's square) of the icon drawn in the sidebar row of `path`.
    static QRgb sidebarIconPixel(const RootView& view, const std::string& path, QPoint at) {
        const QRect row = rowRect(view, path);
        const QImage shot = view.sidebar().list().viewport()->grab().toImage();
        // The icon starts 14 from the row's left edge and is centred vertically: a row 40 high
        // puts it 6 below the top. Points are used as pixels, which holds at a device pixel ratio
        // of 1, and the row must be in sight because only the viewport is grabbed.
        return shot.pixel(row.left() + 14 + at.x(), row.top() + (row.height() - 28) / 2 + at.y());
    }

    // The pixel `at` of `icon` (the tile when null) drawn at `side` points.
    static QRgb drawnPixel(const QImage& icon, int side, QPoint at) {
        QImage drawn(side, side, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        // The expected pixel comes from the application's own painting function at the same size,
        // so these tests check which icon is shown and where, not how the tile is designed.
        paintAppIcon(painter, QRectF(0, 0, side, side), icon);
        painter.end();
        return drawn.pixel(at);
    }
    static QRgb tilePixel(int side, QPoint at) { return drawnPixel(QImage(), side, at); }

    // The first application of a demo home; its bundle carries an icns.
    InstalledApplication demoApplication() {
        generateDemoHome(demoFolder.path());
        const auto demo = AppDiscoveryService({FileURL::directory(demoFolder.path() + "/Applications")}).discover();
        // ASSERT_FALSE cannot be used in a function that returns a value, so an empty discovery is
        // reported here and an empty application handed back.
        EXPECT_FALSE(demo.empty());
        return demo.empty() ? InstalledApplication{} : demo.front();
    }

    MainWindowBench mw;
    TemporaryFolder demoFolder;
};

TEST_F(SidebarWindowTest, ADemoApplicationsIcnsShowsInTheSidebarAndHeaderAndAnUnusableIconShowsTheTile) {
    const InstalledApplication painted = demoApplication();
    const QImage expected = AppIconFile::load(QString::fromStdString(painted.url.path));
    // A null image would make drawnPixel draw the tile, and the comparisons below would then be
    // against the wrong picture.
    ASSERT_FALSE(expected.isNull());
    // One opaque colour over the whole square. These bytes are well formed, so the huge bundle
    // differs from a usable one by its file length alone.
    const std::string valid = icnsFile(std::vector<IconPixel>(std::size_t(icnsSide * icnsSide), {0x10, 0xC0, 0x40, 255}));
    // The explicit length of 12 keeps the zero bytes in the header; a string made from the pointer
    // alone would end at the first of them.
    const auto broken = bundle("Broken", std::string("icns\x00\x00\x10\x00it32", 12) + std::string(4000, '\x7f'));
    const auto huge = bundle("Huge", valid);
    // Here truncate lengthens the file: 50 << 20 is 52,428,800 bytes, with the valid icon still at
    // the start and zeros after it.
    ASSERT_EQ(::truncate((huge.url.path + "/Contents/Resources/AppIcon.icns").c_str(), 50LL << 20), 0);
    auto view = show({broken, huge, painted});
    QSignalSpy loaded(&view->icons(), &AppIconLoader::loaded);
    // Three signals for three applications: an icon that cannot be used must be reported as
    // finished too.
    QTRY_COMPARE(loaded.count(), 3);
    settle();

    // Inside the tile's square, beside and on the demo icon's disc.
    for (const QPoint at : {QPoint(5, 14), QPoint(14, 14)}) {
        EXPECT_TRUE(near(sidebarIconPixel(*view, painted.url.path, at), drawnPixel(expected, 28, at)));
        EXPECT_FALSE(near(sidebarIconPixel(*view, painted.url.path, at), tilePixel(28, at)));
        // The tile involves no scaled picture, so it has to match exactly, without the tolerance.
        EXPECT_EQ(sidebarIconPixel(*view, broken.url.path, at), tilePixel(28, at));
        EXPECT_EQ(sidebarIconPixel(*view, huge.url.path, at), tilePixel(28, at));
    }

    mw.model->showApplication(painted.url);
    settle();
    auto* header = view->findChild<AppIconView*>("appDetail.icon");
    ASSERT_NE(header, nullptr);
    // At 64 points, (10, 32) lies about where (5, 14) does at 28: left of the centre, halfway
    // down.
    EXPECT_TRUE(near(header->grab().toImage().pixel(10, 32), drawnPixel(expected, 64, {10, 32})));
    EXPECT_FALSE(near(header->grab().toImage().pixel(10, 32), tilePixel(64, {10, 32})));
    EXPECT_EQ(view->icons().requested(), 3);  // the header shares the sidebar's loaded icon
    mw.model->showApplication(huge.url);
    settle();
    // The header icon is looked up again, as the detail pane may have been rebuilt for the other
    // application.
    EXPECT_EQ(view->findChild<AppIconView*>("appDetail.icon")->grab().toImage().pixel(10, 32), tilePixel(64, {10, 32}));
}

TEST_F(SidebarWindowTest, ABulkPickRowShowsTheDemoApplicationsIcnsAndOnlyRowsInSightAskForIcons) {
    const InstalledApplication painted = demoApplication();
    const QImage expected = AppIconFile::load(QString::fromStdString(painted.url.path));
    ASSERT_FALSE(expected.isNull());
    std::vector<InstalledApplication> applications{painted};
    for (int index = 0; index < 60; ++index) {
        const std::string name = "Filler " + std::to_string(index);
        // No bundle is made for the fillers, so their rows are expected to show the tile.
        applications.push_back(fixtureApplication(name, "/Applications/" + name + ".app"));
    }
    auto view = show(applications);
    mw.model->selectSection(AppModel::Section::bulk);
    settle();
    auto* pick = view->findChild<QWidget*>("bulk.pick");
    ASSERT_NE(pick, nullptr);
    // Waiting for a first request keeps the upper bound below from passing merely because nothing
    // has been asked for yet.
    QTRY_VERIFY(view->icons().requested() > 0);
    // The sidebar's visible rows and the pick list's, not all 61 applications.
    EXPECT_LT(view->icons().requested(), 61);

    auto* row = pick->findChild<QWidget*>(QString::fromStdString("bulk.row." + painted.url.lastPathComponent()));
    ASSERT_NE(row, nullptr);
    // Rows ask for icons when they come into sight, so the demo row is scrolled there before its
    // icon is awaited. The settle that follows lets the row repaint with it.
    pick->findChild<QScrollArea*>()->ensureWidgetVisible(row);
    QTRY_VERIFY(!view->icons().icon(QString::fromStdString(painted.url.path)).isNull());
    settle();
    const QImage icon = row->findChild<QWidget*>("bulk.row.icon")->grab().toImage();
    const QImage tile = pick->findChild<QWidget*>("bulk.row.Filler 0.app")->findChild<QWidget*>("bulk.row.icon")->grab().toImage();
    for (const QPoint at : {QPoint(5, 14), QPoint(14, 14)}) {
        EXPECT_TRUE(near(icon.pixel(at), drawnPixel(expected, 28, at)));
        EXPECT_FALSE(near(icon.pixel(at), tilePixel(28, at)));
        EXPECT_EQ(tile.pixel(at), tilePixel(28, at));
    }
}

TEST_F(SidebarWindowTest, ALongNameElidesInTheSidebarAndTheHeaderAndNothingScrollsSideways) {
    std::string longName;
    while (longName.size() < 200) longName += "Extraordinarily Long Name ";
    // Eight repeats of the 26-character phrase make 208, cut back to exactly 200.
    longName.resize(200);
    const std::string longIdentifier = "com.example." + std::string(150, 'x');
    const auto longApp = bundle(longName, std::nullopt, longIdentifier);
    const auto shortApp = bundle("Brief", std::nullopt);
    auto view = show({shortApp, longApp});
    mw.model->showApplication(longApp.url);
    settle();

    QListView& list = view->sidebar().list();
    // A maximum of 0 means the list has nowhere to scroll sideways.
    EXPECT_EQ(list.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(view->sidebar().width(), RootView::sidebarIdealWidth);
    const QRect row = rowRect(*view, longApp.url.path);
    EXPECT_EQ(row.width(), list.viewport()->width());
    const int row2 = view->sidebar().rows().rowOf(SidebarItem::app(longApp.url));
    // The first tooltip line carries the whole name, so eliding hides nothing for good.
    EXPECT_EQ(view->sidebar().rows().index(row2).data(Qt::ToolTipRole).toString().section('\n', 0, 0),
              QString::fromStdString(longName));
    // Between the elided name's end and the highlight's edge lies only the highlight: no text runs on.
    const QRect name = SidebarRowDelegate::nameRect(row, view->sidebar().rows().index(row2));
    // Also guarantees that the pixel loop below runs at least once.
    EXPECT_LT(name.right(), row.right() - 8);
    const QImage shot = list.viewport()->grab().toImage();
    const int y = name.center().y();
    // Walks along the middle of the name's line and compares with the first pixel after it; a
    // stray glyph would break the even colour.
    for (int x = name.right() + 1; x < row.right() - 7; ++x) EXPECT_EQ(shot.pixel(x, y), shot.pixel(name.right() + 1, y)) << x;

    for (const char* objectName : {"appDetail.name", "appDetail.bundleIdentifier"}) {
        SCOPED_TRACE(objectName);
        const auto* line = view->findChild<ElidingLabel*>(objectName);
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->shownText().endsWith(QChar(0x2026)));
        EXPECT_EQ(line->toolTip(), line->text());
        const QWidget* header = view->findChild<QWidget*>("appDetail.header");
        // Maps the label's right edge into the header's coordinates, so the check holds however
        // deeply the label is nested.
        EXPECT_LE(line->mapTo(header, QPoint(line->width(), 0)).x(), header->width());
    }
    EXPECT_EQ(view->findChild<ElidingLabel*>("appDetail.name")->text(), QString::fromStdString(longName));
    EXPECT_LE(view->sidebar().width() + view->findChild<QWidget*>("root.detail")->width(), view->width());
}

// Marks stacked above a name reach far past its line; they stay in its row.
TEST_F(SidebarWindowTest, ANameOfStackedMarksIsDrawnOnlyInItsRow) {
    std::string stacked = "Z";
    // Each mark takes two bytes in UTF-8, so the name is 1 + 24 = 25 bytes and the folder name's
    // cut at 40 does not split a character.
    for (int mark = 0; mark < 12; ++mark) stacked += "\u0302";
    const auto app = bundle(stacked, std::nullopt);
    // The plain application is listed first, so marks that reach upwards would run into another
    // application's row.
    auto view = show({bundle("Brief", std::nullopt), app});
    SidebarView& sidebar = view->sidebar();
    const QModelIndex index = sidebar.rows().index(sidebar.rows().rowOf(SidebarItem::app(app.url)));
    EXPECT_FALSE(rowDrawsOutsideItself(sidebar.list(), index));
}

TEST_F(SidebarWindowTest, OnlyTheRowsOnScreenReadTheirIcons) {
    std::vector<InstalledApplication> many;
    for (int index = 0; index < 200; ++index)
        many.push_back(fixtureApplication("App " + std::to_string(1000 + index), "/Applications/App " + std::to_string(index) + ".app"));
    auto view = show(many);
    const QListView& list = view->sidebar().list();
    int onScreen = 0;
    for (int row = 0; row < list.model()->rowCount(); ++row) {
        const bool application = view->sidebar().rows().kindAt(row) == SidebarListModel::RowKind::application;
        // A partly visible row is painted too, so touching the viewport is enough to count.
        if (application && list.visualRect(list.model()->index(row, 0)).intersects(list.viewport()->rect())) ++onScreen;
    }
    EXPECT_GT(onScreen, 0);
    // Equality fails both ways: when hidden rows load icons and when visible ones do not.
    EXPECT_EQ(view->icons().requested(), onScreen);
}

TEST_F(SidebarWindowTest, AnApplicationSelectedElsewhereIsScrolledIntoSightOnceAndTheUsersScrollingStays) {
    std::vector<InstalledApplication> many;
    for (int index = 0; index < 300; ++index)
        many.push_back(fixtureApplication("App " + std::to_string(1000 + index), "/Applications/App " + std::to_string(index) + ".app"));
    auto view = show(many);
    QListView& list = view->sidebar().list();
    const auto inSight = [&](const InstalledApplication& app) {
        const int row = view->sidebar().rows().rowOf(SidebarItem::app(app.url));
        // Asks for the whole row inside the viewport, so a row cut off at the edge is not in
        // sight.
        return list.viewport()->rect().contains(list.visualRect(list.model()->index(row, 0)));
    };
    // Makes sure the row starts out of view; otherwise the later check would pass without any
    // scrolling.
    ASSERT_FALSE(inSight(many[290]));
    mw.model->showApplication(many[290].url);  // as a hand-off does
    settle();
    EXPECT_TRUE(inSight(many[290]));

    list.verticalScrollBar()->setValue(0);
    // An unrelated model change makes the window update while the same application is still
    // selected. The list must stay at the top, where the user put it, instead of jumping back to
    // that row.
    mw.model->showStatus("Something else changed.");
    settle();
    EXPECT_EQ(list.verticalScrollBar()->value(), 0);
}

}  // namespace
}  // namespace corvanta
