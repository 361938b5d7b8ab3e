/*
 * Checks the outline of switches and check boxes in two steps. First the edge colours are measured
 * against the surface colours, where each pair must reach a contrast of 3 to 1 in light and in
 * dark. Then the controls are rendered, on and off, and a short line of pixels across the outline
 * is searched for the expected colour, which shows that the measured colours are the ones drawn.
 */
#include "app/views/design/tokens/ControlEdge.h"

#include "app/views/design/buttons/CheckBox.h"
#include "app/views/design/buttons/SwitchControl.h"
#include "app/views/design/tokens/CVColors.h"
#include "tests/app/kit/Rendering.h"

#include <QImage>

#include <cmath>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

// Takes an 8-bit channel from 0 to 255 and undoes the sRGB curve, giving 0 to 1. Very dark values
// lie on the straight part of the curve, the others on the power part.
double linear(int channel) {
    const double value = channel / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour) {
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) + 0.0722 * linear(colour.blue());
}

// The contrast ratio of two opaque colours, as accessibility guidelines define it.
double contrast(const QColor& a, const QColor& b) {
    // Sorting by luminance makes the result the same for either order of the arguments, and never
    // below 1.
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

TEST(ControlEdge, EveryEdgeOfASwitchOrCheckBoxStandsOutThreeToOneOnEverySurfaceOfBothAppearances) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        // The first edge belongs to the unchecked state and the second to the checked one. The
        // second is a single colour for both appearances, so it has to stand out on light and dark
        // surfaces alike.
        const QColor edges[] = {controlEdge().resolved(appearance), CV::accentGlossBottom()};
        for (const QColor& edge : edges) {
            // The contrast formula ignores alpha; a translucent edge would mix with the surface
            // and make the ratio meaningless.
            ASSERT_EQ(edge.alpha(), 255);
            for (const AppearanceColor* surface : {&CV::canvas(), &CV::surface(), &CV::surfaceRaised(), &CV::surfacePop()}) {
                SCOPED_TRACE(edge.name().toStdString() + " on " + surface->resolved(appearance).name().toStdString());
                EXPECT_GE(contrast(edge, surface->resolved(appearance)), 3.0);
            }
        }
    }
}

// Sums the differences of the three channels, from 0 for equal colours to 765 between black and
// white. Alpha is not compared.
int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// How near the colours along a line of pixels come to `colour`.
int nearest(const QImage& image, QPoint from, QPoint step, int count, const QColor& colour) {
    // Starts at the largest possible distance, so a line without pixels counts as no match.
    int best = 3 * 255;
    for (int index = 0; index < count; ++index) best = std::min(best, distance(image.pixelColor(from + index * step), colour));
    return best;
}

// Clearing the focus keeps a focus ring out of the picture, where it could be taken for the edge
// or change its colour.
void withoutFocusRing(QWidget& control) { control.clearFocus(); }

// The drawn controls carry that edge: crossing the left side of the box and the top of the track meets it.
TEST(ControlEdge, TheSwitchAndTheCheckBoxAreDrawnWithIt) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        for (const bool checked : {false, true}) {
            SCOPED_TRACE(std::string(appearance == Appearance::dark ? "dark" : "light") + (checked ? " on" : " off"));
            const QColor expected = checked ? CV::accentGlossBottom() : controlEdge().resolved(appearance);
            const QImage box = renderInAppearance(
                appearance,
                [checked] {
                    auto box = std::make_unique<CheckBox>();
                    box->setChecked(checked);
                    return box;
                },
                withoutFocusRing);
            // Walks four pixels inwards from the left at half height. The closest one may be off
            // by 24 in total, for instance 8 in each channel, which leaves room for smoothed
            // edges.
            EXPECT_LE(nearest(box, {0, box.height() / 2}, {1, 0}, 4, expected), 24);
            const QImage track = renderInAppearance(
                appearance,
                [checked] {
                    auto control = std::make_unique<SwitchControl>();
                    control->setChecked(checked);
                    return control;
                },
                withoutFocusRing);
            // Walks three pixels down from the top at the middle of the width, with the same
            // tolerance.
            EXPECT_LE(nearest(track, {track.width() / 2, 0}, {0, 1}, 3, expected), 24);
        }
    }
}

}  // namespace
}  // namespace corvanta
