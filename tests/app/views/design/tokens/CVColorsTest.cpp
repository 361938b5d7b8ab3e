/*
 * Pins the colour tokens to exact values and checks the rules they must meet together. Tables pair
 * each accessor with its expected colour, either one value for both appearances or a light and a
 * dark one. Further tests measure the contrast of the scroll handle against its groove and check
 * how opacity is applied to a colour that may already be translucent.
 */
#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/tokens/SystemColors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace corvanta {
namespace {

// Holds the accessor and not its colour, so the token is read inside the loop, under the trace
// that names it. The hex value leaves out alpha.
struct FixedToken {
    const char* name;
    const QColor& (*token)();
    quint32 hex;
};

TEST(CVColors, FixedTokensAreOpaqueSRGBHexValues) {
    for (const auto& [name, token, hex] : {
             FixedToken{"accent", CV::accent, 0xF87800},
             FixedToken{"accentHi", CV::accentHi, 0xFFBE00},
             FixedToken{"accentGlossTop", CV::accentGlossTop, 0xFFC24D},
             FixedToken{"accentGlossBottom", CV::accentGlossBottom, 0xD96400},
             FixedToken{"danger", CV::danger, 0xF7453A},
             FixedToken{"dangerGlossTop", CV::dangerGlossTop, 0xFF6E64},
             FixedToken{"dangerGlossBottom", CV::dangerGlossBottom, 0xC42B21},
             FixedToken{"review", CV::review, 0xE8A23D},
         }) {
        SCOPED_TRACE(name);
        // The mask adds full alpha: 0xF87800 becomes 0xFFF87800, so a token that is even slightly
        // translucent fails.
        EXPECT_EQ(token().rgba(), 0xFF000000u | hex);
        EXPECT_EQ(token().spec(), QColor::Rgb);
    }
}

// Both expected colours are full QColor values, since tokens such as hairline carry an alpha below
// 1.
struct AppearanceToken {
    const char* name;
    const AppearanceColor& (*token)();
    QColor light;
    QColor dark;
};

TEST(CVColors, AppearanceTokensGiveExactValuesInBothAppearances) {
    // Taken from SystemColors and not written out, so the table checks that the word tokens equal
    // the system's colours. A later test pins the numbers themselves.
    const QColor orange = SystemColors::orange().dark;
    const QColor green = SystemColors::green().dark;
    const QColor red = SystemColors::red().dark;
    for (const auto& [name, token, light, dark] : {
             AppearanceToken{"canvas", CV::canvas, QColor(0xF5, 0xF5, 0xF7), QColor(0x0E, 0x0F, 0x11)},
             AppearanceToken{"surface", CV::surface, QColor(0xFF, 0xFF, 0xFF), QColor(0x17, 0x18, 0x1B)},
             AppearanceToken{"surfaceRaised", CV::surfaceRaised, QColor(0xFB, 0xFB, 0xFD), QColor(0x1E, 0x1F, 0x23)},
             AppearanceToken{"surfacePop", CV::surfacePop, QColor(0xED, 0xEE, 0xF1), QColor(0x26, 0x27, 0x2C)},
             AppearanceToken{"hairline", CV::hairline, QColor::fromRgbF(0, 0, 0, 0.10f), QColor::fromRgbF(1, 1, 1, 0.09f)},
             AppearanceToken{"warnWord", CV::warnWord, QColor(0xA8, 0x54, 0x00), orange},
             AppearanceToken{"reviewWord", CV::reviewWord, QColor(0xA8, 0x54, 0x00), QColor(0xE8, 0xA2, 0x3D)},
             AppearanceToken{"okWord", CV::okWord, QColor(0x1C, 0x7D, 0x34), green},
             AppearanceToken{"errorWord", CV::errorWord, QColor(0xD7, 0x00, 0x15), red},
             AppearanceToken{"linkWord", CV::linkWord, QColor(0xA8, 0x54, 0x00), QColor(0xF8, 0x78, 0x00)},
         }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(token().resolved(Appearance::light), light);
        EXPECT_EQ(token().resolved(Appearance::dark), dark);
    }
}

// The contrast ratio of two opaque colours, as the web's accessibility guidelines define it.
double contrast(const QColor& a, const QColor& b) {
    // Undoes the sRGB curve for each channel, then weighs the channels by how bright they look.
    // Black gives 0 and white gives 1.
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double channel) {
            return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    };
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    // The lighter colour is on top, so the order of the arguments does not matter and equal
    // colours give 1. White on black is 1.05 / 0.05 = 21.
    return (lighter + 0.05) / (darker + 0.05);
}

TEST(CVColors, TheScrollHandleStandsOutFromItsGrooveInBothAppearances) {
    // These two lines test the helper itself before it judges the tokens. For 0xF3 the luminance
    // is about 0.896, and 1.05 / 0.946 gives 1.11.
    EXPECT_NEAR(contrast(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(contrast(Qt::white, QColor(0xF3, 0xF3, 0xF3)), 1.11, 0.01);  // the old white handle
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        EXPECT_GE(contrast(CV::scrollHandle().resolved(appearance), CV::scrollGroove().resolved(appearance)), 3.0)
            << (appearance == Appearance::dark ? "dark" : "light");
        // contrast ignores alpha, so the ratio above holds on screen only if both colours are
        // opaque.
        EXPECT_EQ(CV::scrollHandle().resolved(appearance).alpha(), 255);
        EXPECT_EQ(CV::scrollGroove().resolved(appearance).alpha(), 255);
    }
}

TEST(CVColors, DarkWordColoursAreTheSystemColours) {
    EXPECT_EQ(SystemColors::orange().dark, QColor(255, 159, 10));
    EXPECT_EQ(SystemColors::green().dark, QColor(50, 215, 75));
    EXPECT_EQ(SystemColors::red().dark, QColor(255, 69, 58));
}

TEST(CVColors, OpacityMultipliesTheColoursOwn) {
    EXPECT_NEAR(withOpacity(CV::accent(), 0.28).alphaF(), 0.28, 1e-3);
    // The light hairline has alpha 0.10 already, so half of it is 0.05 and not 0.5. The tolerance
    // covers the rounding of stored alpha.
    EXPECT_NEAR(withOpacity(CV::hairline().light, 0.5).alphaF(), 0.05, 1e-3);
    // rgb() leaves alpha out, so this compares the colour channels alone.
    EXPECT_EQ(withOpacity(CV::accent(), 0.28).rgb(), CV::accent().rgb());
}

}  // namespace
}  // namespace corvanta
