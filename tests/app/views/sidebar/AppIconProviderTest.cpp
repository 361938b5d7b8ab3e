/*
 * Checks that an application's icon comes from the PNG inside its bundle, that a bundle without
 * one gets a generic tile, and that a repeated request needs no further lookup.
 */
#include "app/views/sidebar/AppIconProvider.h"
#include "testing/TemporaryFolder.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(AppIconProviderTest, UsesTheBundlesPngElseTheGenericTileAndLooksEachBundleUpOnce) {
    TemporaryFolder home;
    const QString withIcon = QString::fromStdString(home.path()) + "/Painter.app";
    ASSERT_TRUE(QDir().mkpath(withIcon + "/Contents/Resources"));
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(withIcon + "/Contents/Resources/AppIcon.png"));

    AppIconProvider icons(28);
    const QImage own = icons.icon(FileURL::directory(withIcon.toStdString())).toImage();
    EXPECT_EQ(own.size(), QSize(28, 28));
    EXPECT_EQ(own.pixelColor(14, 14), QColor(Qt::red));
    const QImage generic = icons.icon(FileURL::directory(home.path() + "/Plain.app")).toImage();
    EXPECT_EQ(generic.size(), QSize(28, 28));
    EXPECT_NE(generic.pixelColor(14, 14), QColor(Qt::red));
    EXPECT_EQ(generic.pixelColor(0, 0).alpha(), 0);

    // The third request repeats the first path, so the count stays at two: one for Painter.app and
    // one for Plain.app, whose miss counts as well.
    icons.icon(FileURL::directory(withIcon.toStdString()));
    EXPECT_EQ(icons.lookups(), 2);
}

}  // namespace
}  // namespace corvanta
