/*
 * Checks the size, text dump and painted pixels of badges, and the layout and bar of bands. Pixel
 * tests draw the widget onto a transparent image, so that alpha values show what the widget itself
 * painted. The layout test shows the band in a window and reads its content's geometry.
 */
#include "app/views/design/surfaces/CVBadge.h"
#include "app/views/design/surfaces/CVBand.h"
#include "app/views/design/surfaces/ConfidenceBadge.h"
#include "app/views/design/tokens/SystemColors.h"
#include "tests/app/kit/Rendering.h"
#include "tests/app/kit/UiDump.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

// Light and dark are the same colour, so the pixel checks do not depend on the appearance in use.
AppearanceColor red() { return {QColor(200, 0, 0), QColor(200, 0, 0)}; }

// The widget's own drawing on a transparent image, without a window background behind it.
QImage rendered(QWidget& widget, QSize size = {}) {
    // A default QSize is (-1, -1) and counts as invalid, which selects the size hint.
    widget.resize(size.isValid() ? size : widget.sizeHint());
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Passing DrawChildren alone leaves out DrawWindowBackground, which is in Qt's default flags
    // and would fill the transparent parts.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(CVBadge, WithoutASymbolItIsTheTextAlone) {
    CVBadge plain("Needs approval", red());
    CVBadge withSymbol("Needs approval", red(), "lock.shield");
    EXPECT_LT(plain.sizeHint().width(), withSymbol.sizeHint().width());
    EXPECT_EQ(uiDump(plain).toStdString(), "corvanta::CVBadge \"Needs approval\"\n");
}

TEST(CVBadge, TheFilledFormIsSolidAndTheTintedFormIsPaleWithAnEdge) {
    CVBadge filled("On", red(), {}, true);
    CVBadge tinted("On", red(), {}, false);
    const QImage solid = rendered(filled);
    const QImage pale = rendered(tinted);
    const QPoint middleLeft(4, solid.height() / 2);  // inside the capsule, before the text
    EXPECT_EQ(solid.pixelColor(middleLeft).red(), 200);
    EXPECT_EQ(solid.pixelColor(middleLeft).alpha(), 255);
    EXPECT_NEAR(pale.pixelColor(middleLeft).alphaF(), 0.14, 0.02);
    const QPoint edge(pale.width() / 2, 0);
    // Where a 30 % border lies over the 14 % fill, the opacity is 0.3 + 0.7 × 0.14, about 0.40.
    EXPECT_GT(pale.pixelColor(edge).alphaF(), pale.pixelColor(middleLeft).alphaF());  // the 30 % border
    EXPECT_EQ(solid.pixelColor(QPoint(solid.width() / 2, 1)).red(), 200);  // no border on the filled form
}

TEST(ConfidenceBadge, ShowsTheTierAndExplainsItInTheTooltip) {
    ConfidenceBadge badge(FindingConfidence::inUse);
    EXPECT_EQ(uiDump(badge).toStdString(),
              "corvanta::ConfidenceBadge \"In Use\" symbol=exclamationmark.triangle tooltip=\"A related process is "
              "running, so this item cannot be selected for removal yet.\"\n");
    EXPECT_EQ(badge.tint(), SystemColors::red());
    EXPECT_FALSE(badge.isFilled());
}

TEST(CVBand, ContentStartsAfterTheBarOnlyInTheWarningForm) {
    // The warning form's 19 is the neutral 16 plus 3 for the bar.
    for (const auto& [kind, left] : {std::pair{CVBand::Kind::neutral, 16}, std::pair{CVBand::Kind::warning, 19}}) {
        auto* content = new QLabel("Short");
        CVBand band(kind, content);
        band.resize(600, band.sizeHint().height());
        band.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&band));
        EXPECT_EQ(content->geometry().left(), left);
        EXPECT_EQ(content->geometry().top(), 12);
        // QRect::right() is the last column inside, hence the extra 1: 600 - 16 - 1 = 583.
        EXPECT_EQ(content->geometry().right(), 600 - 16 - 1);  // a short content still spans the band
    }
}

TEST(CVBand, TheWarningBarIsAccentAndFollowsTheRoundedCorner) {
    CVBand band(CVBand::Kind::warning, new QLabel("Running"));
    const QImage image = rendered(band, QSize(400, 60));
    // Column 2 is the last one of the three pixel bar, at half height and so away from the rounded
    // corners.
    EXPECT_EQ(image.pixelColor(2, 30).rgb(), QColor(0xF8, 0x78, 0x00).rgb());
    EXPECT_LT(image.pixelColor(0, 0).alpha(), 40);  // clipped by the corner radius
}

}  // namespace
}  // namespace corvanta
