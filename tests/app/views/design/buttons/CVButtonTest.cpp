/*
 * Shows real CVButton widgets with different styles and checks how they take clicks, follow the
 * pointer, animate a press and paint. The fixture puts one button at a time in a light window. The
 * tests then send mouse events to it and read the result back from the button's state, its
 * computed look, its shadow effect or the pixels of a grab. Hover and animated presses are waited
 * for, while the compact style is checked straight after the event.
 */
#include "app/dialogs/settings/SettingsButtonStyles.h"
#include "app/views/design/buttons/ButtonShadowEffect.h"
#include "app/views/design/buttons/CVButton.h"
#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/tokens/DesignPalette.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace corvanta {
namespace {

// A shown button on a light canvas.
class CVButtonTest : public ::testing::Test {
protected:
    // Each call replaces the window, and the old window deletes its button with it. A reference
    // from an earlier call is therefore dead after the next one, which is why the looping tests
    // take a fresh reference in each pass.
    CVButton& show(ButtonLabel label, ButtonStyle style) {
        window_ = std::make_unique<QWidget>();
        window_->setPalette(designPalette(Appearance::light));
        window_->setAutoFillBackground(true);
        window_->resize(200, 100);
        auto* button = new CVButton(std::move(label), std::move(style), window_.get());
        button->move(40, 30);
        // No layout manages the button, so it needs its size set by hand. The pixel positions
        // sampled below are measured from this size.
        button->resize(button->sizeHint());
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        return *button;
    }

    QWidget& window() { return *window_; }

private:
    std::unique_ptr<QWidget> window_;
};

// Close enough to tolerate rounding in blending.
void expectNear(QColor actual, QColor expected) {
    // The colour names are printed for red only, and they already contain the full colours for a
    // mismatch in the other two channels.
    EXPECT_NEAR(actual.red(), expected.red(), 2) << actual.name().toStdString() << " vs " << expected.name().toStdString();
    EXPECT_NEAR(actual.green(), expected.green(), 2);
    EXPECT_NEAR(actual.blue(), expected.blue(), 2);
}

// Blends a translucent colour onto a bottom colour taken as opaque, since the bottom's own alpha
// is not used. With alpha 0.28, a channel of 200 over 100 gives 200 × 0.28 + 100 × 0.72 = 128.
QColor over(const QColor& top, const QColor& bottom) {
    const qreal a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)), float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

TEST_F(CVButtonTest, TransparentCornersTakeClicksToo) {
    for (auto style : {CVPrimaryButtonStyle(), CVGhostIconButtonStyle(26), CVSecondaryButtonStyle()}) {
        SCOPED_TRACE(style.name);
        CVButton& button = show({"Info", "info.circle", true}, style);
        // The spy belongs to this pass's button, so the count starts at zero for each style and
        // must reach two, one for each of the opposite corners.
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(0, 0));
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(button.width() - 1, button.height() - 1));
        EXPECT_EQ(clicked.count(), 2);
    }
}

TEST_F(CVButtonTest, TracksTheHoverOfThePointer) {
    CVButton& button = show({"Analyze", "magnifyingglass", false}, CVPrimaryButtonStyle());
    // The button starts at (40, 30), so (5, 5) is on the bare window. Parking the pointer there
    // first makes the later move a real entry into the button.
    QTest::mouseMove(&window(), QPoint(5, 5));
    EXPECT_FALSE(button.buttonState().hovering);
    QTest::mouseMove(&button, QPoint(3, 3));
    EXPECT_TRUE(QTest::qWaitFor([&] { return button.buttonState().hovering; }));
    // The hover radius is read from the look and then from the installed effect, so a look that
    // changes without being handed on to the effect fails here.
    EXPECT_EQ(button.currentLook().shadows.front().radius, 13);
    EXPECT_EQ(static_cast<ButtonShadowEffect*>(button.graphicsEffect())->shadows().front().radius, 13);
    QTest::mouseMove(&window(), QPoint(5, 5));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !button.buttonState().hovering; }));
}

TEST_F(CVButtonTest, ADisabledSecondaryButtonStillLightsUpUnderThePointer) {
    CVButton& button = show({"Cancel", "", false}, CVSecondaryButtonStyle());
    button.setEnabled(false);
    // Qt does not deliver ordinary mouse events to a disabled widget, so a hover state fed by
    // those alone would never turn true here.
    QTest::mouseMove(&button, QPoint(3, 3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return button.buttonState().hovering; }));
    EXPECT_EQ(button.currentLook().fill, ButtonFill(CV::surfaceRaised().light));
    const QImage pixels = button.grab().toImage();
    // Four pixels in from the left at half height is inside the shape but before the label, so the
    // sample is the fill alone.
    expectNear(pixels.pixelColor(4, button.height() / 2), CV::surfaceRaised().light);
}

TEST_F(CVButtonTest, APressEasesOutToTheStylesScaleAndBack) {
    CVButton& button = show({"Analyze", "", false}, CVPrimaryButtonStyle());
    // The button stays held until the release below, so the progress can settle at 1 and be
    // compared exactly.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(4, 4));
    const QVariantAnimation& animation = button.pressAnimation();
    EXPECT_EQ(animation.duration(), 120);
    EXPECT_EQ(animation.easingCurve().type(), QEasingCurve::BezierSpline);
    // A linear curve would return 0.5 at half time. The bounds 0.6 and 0.85 accept a curve that is
    // ahead of linear by then but not nearly finished.
    EXPECT_LT(animation.easingCurve().valueForProgress(0.5), 0.85);  // starts fast, ends slow
    EXPECT_GT(animation.easingCurve().valueForProgress(0.5), 0.6);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button.pressProgress() == 1; }));
    EXPECT_DOUBLE_EQ(button.currentLook().scale, 0.98);
    EXPECT_DOUBLE_EQ(button.currentLook().brightness, -0.06);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return button.pressProgress() == 0; }));
    EXPECT_DOUBLE_EQ(button.currentLook().scale, 1);
}

TEST_F(CVButtonTest, CompactStylesShrinkAtOnce) {
    CVButton& button = show({"Set Up", "", false}, SettingsCompactPrimary());
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(4, 4));
    // There is no wait between the press and this check, so the progress has to jump to 1 while
    // the press is being handled.
    EXPECT_EQ(button.pressProgress(), 1);
    EXPECT_NE(button.pressAnimation().state(), QAbstractAnimation::Running);
    EXPECT_DOUBLE_EQ(button.currentLook().scale, 0.97);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(button.pressProgress(), 0);
    EXPECT_DOUBLE_EQ(button.currentLook().scale, 1);
}

TEST_F(CVButtonTest, DisabledPrimaryIsPaintedFlatAtAQuarterOfItsColour) {
    CVButton& button = show({"Analyze", "", false}, CVPrimaryButtonStyle());
    button.setEnabled(false);
    const QImage pixels = button.grab().toImage();
    const QColor canvas = CV::canvas().light;
    // The expected colour is 28 % accent and 72 % canvas, because the grab shows the canvas
    // through the translucent fill.
    const QColor flat = over(withOpacity(CV::accent(), 0.28), canvas);
    // Left of the label, top and bottom alike: no gradient, no gloss.
    expectNear(pixels.pixelColor(6, 4), flat);
    // Row 4 and row height - 5 are equally far from their edges: in a 30 pixel high button they
    // are rows 4 and 25. A gradient would make the two differ.
    expectNear(pixels.pixelColor(6, pixels.height() - 5), flat);
    const auto* effect = static_cast<ButtonShadowEffect*>(button.graphicsEffect());
    for (const auto& shadow : effect->shadows()) EXPECT_EQ(shadow.color.alpha(), 0);
}

TEST_F(CVButtonTest, EnabledAndDisabledAccentIconsBothKeepTheGradient) {
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        CVButton& button = show({"Rescan", "arrow.clockwise", true}, CVAccentIconButtonStyle(26));
        button.setEnabled(enabled);
        const QImage pixels = button.grab().toImage();
        const QColor top = pixels.pixelColor(13, 3);
        // In a 26 pixel high button, rows 3 and 22 each lie three pixels inside an edge, and
        // column 13 is the middle.
        const QColor bottom = pixels.pixelColor(13, 22);
        EXPECT_GT(top.green(), bottom.green() + 40);  // light gold above, deep orange below
    }
}

}  // namespace
}  // namespace corvanta
