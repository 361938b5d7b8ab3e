/*
 * Checks the pixel and colour arithmetic behind button painting: the look in the middle of a
 * press, the brightness change and the blurred shadow. Images are small and filled by hand, so the
 * expected values can be worked out on paper.
 */
#include "app/views/design/buttons/ButtonLook.h"
#include "app/views/design/buttons/ButtonPainting.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(PressTransition, MovesScaleBrightnessAndFlatFillBetweenReleasedAndPressed) {
    ButtonLook released;
    released.fill = QColor(Qt::transparent);
    ButtonLook pressed;
    pressed.scale = 0.98;
    pressed.brightness = -0.06;
    pressed.fill = QColor(0xED, 0xEE, 0xF1);

    const ButtonLook start = lookDuringPress(released, pressed, pressed, 0);
    EXPECT_EQ(start.scale, 1);
    EXPECT_EQ(start.brightness, 0);
    EXPECT_EQ(start.fill, ButtonFill(QColor(Qt::transparent)));
    // At the end of the press the whole look must equal the pressed one, with no rounding left
    // over.
    EXPECT_EQ(lookDuringPress(released, pressed, pressed, 1), pressed);

    const ButtonLook half = lookDuringPress(released, pressed, pressed, 0.5);
    // Halfway from 1 to 0.98 is 0.99, and halfway from 0 to -0.06 is -0.03.
    EXPECT_DOUBLE_EQ(half.scale, 0.99);
    EXPECT_DOUBLE_EQ(half.brightness, -0.03);
    // Fading in from clear keeps the colour and ramps only the opacity.
    const QColor fill = std::get<QColor>(half.fill);
    EXPECT_NEAR(fill.alphaF(), 0.5, 1e-3);
    EXPECT_EQ(fill.rgb(), QColor(0xED, 0xEE, 0xF1).rgb());
}

TEST(ApplyBrightness, ShiftsChannelsWithinEachPixelsOpacity) {
    QImage image(2, 1, QImage::Format_ARGB32_Premultiplied);
    image.setPixel(0, 0, qRgba(100, 250, 0, 255));
    image.setPixel(1, 0, qRgba(50, 0, 100, 128));  // premultiplied: channels at most 128
    applyBrightness(image, 0.05);
    // The shift is 0.05 of the pixel's alpha. For alpha 255 that is about 13, so 100 becomes 113
    // and 250 stops at 255. For alpha 128 it is about 6, so 50 becomes 56.
    EXPECT_EQ(image.pixel(0, 0), qRgba(113, 255, 13, 255));
    EXPECT_EQ(image.pixel(1, 0), qRgba(56, 6, 106, 128));
    applyBrightness(image, -1);
    EXPECT_EQ(image.pixel(0, 0), qRgba(0, 0, 0, 255));
    // Even full darkening leaves the alpha alone, so the shape of the button is kept.
    EXPECT_EQ(qAlpha(image.pixel(1, 0)), 128);
}

TEST(ShadowOf, SpreadsTheSourceOpacityInTheShadowColour) {
    QImage source(61, 61, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::transparent);
    for (int y = 20; y <= 40; ++y)
        for (int x = 20; x <= 40; ++x) source.setPixel(x, y, qRgba(0, 0, 0, 255));
    // The source is a black square from 20 to 40 on both axes. Only its opacity counts; the colour
    // comes from the argument.
    const QImage shadow = shadowOf(source, QColor(248, 120, 0, 128), 3);
    ASSERT_EQ(shadow.size(), source.size());
    EXPECT_GT(shadow.pixelColor(15, 30).alpha(), 0);  // reaches past the edge
    EXPECT_EQ(shadow.pixelColor(0, 0).alpha(), 0);
    const QColor centre = shadow.pixelColor(30, 30);
    // The centre is 10 pixels from the nearest edge, too far for a blur of 3 to thin it out, so it
    // keeps the shadow colour's own alpha. The tolerances allow for rounding.
    EXPECT_NEAR(centre.alpha(), 128, 2);
    EXPECT_NEAR(centre.red(), 248, 4);
    EXPECT_NEAR(centre.green(), 120, 4);
}

}  // namespace
}  // namespace corvanta
