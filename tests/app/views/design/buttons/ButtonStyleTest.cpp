/*
 * Checks the look each button style returns for a given state and appearance, without painting
 * anything. A style is a value whose look() maps enabled, hovered and pressed to fill, borders,
 * label, shadows, scale and brightness. The tests first cover disabled buttons, where the styles
 * differ most, then hovering and pressing, then sizes and gradients, and finally the compact
 * settings styles and the dark colours. Most expected colours are taken from the design tokens, so
 * they follow a change of token; the last test pins literal values.
 */
#include "app/dialogs/settings/SettingsButtonStyles.h"
#include "app/views/design/buttons/ButtonStyle.h"
#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/tokens/SystemColors.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

// The three flags are, in order, enabled, hovered and pressed.
constexpr ButtonState disabled{false, false, false};
// A pointer can rest on a disabled button, so this state does occur and each style has to decide
// whether to react to it.
constexpr ButtonState disabledHovered{false, true, false};
constexpr ButtonState enabled{true, false, false};
constexpr ButtonState hovered{true, true, false};
constexpr ButtonState pressedAndHovered{true, true, true};

const QColor clear(Qt::transparent);

// Also true for a look with no shadows at all, so a test that needs shadows to be present has to
// check that separately.
bool allShadowsClear(const ButtonLook& look) {
    return std::all_of(look.shadows.begin(), look.shadows.end(), [](const ButtonShadow& s) { return s.color.alpha() == 0; });
}

QColor black(qreal opacity) {
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}

// One style with its base colour at full strength and its label colour when disabled. The test
// applies the fill's opacity itself.
struct FlatDisabledCase {
    ButtonStyle style;
    QColor flat;
    QColor dimmedLabel;
};

TEST(ButtonStyles, DisabledGlossStylesShowAFlatFillWithoutGlossShadowOrBrightness) {
    for (const auto& [style, flat, dimmedLabel] : {
             FlatDisabledCase{CVPrimaryButtonStyle(), CV::accent(), black(0.4)},
             FlatDisabledCase{CVDestructiveButtonStyle(), CV::danger(), QColor::fromRgbF(1, 1, 1, 0.55f)},
             FlatDisabledCase{CVTrashButtonStyle(), CV::accent(), black(0.4)},
         }) {
        SCOPED_TRACE(style.name);
        // Both disabled states must give the same look, so hovering has no effect on these styles.
        for (const auto state : {disabled, disabledHovered}) {
            const ButtonLook look = style.look(state, Appearance::light);
            EXPECT_EQ(look.fill, ButtonFill(withOpacity(flat, 0.28)));
            EXPECT_EQ(look.brightness, 0);
            EXPECT_FALSE(look.fillBorder);
            // The shadows stay in the list with a clear colour instead of being removed. Without
            // this check the next line would also pass for an empty list.
            EXPECT_FALSE(look.shadows.empty());
            EXPECT_TRUE(allShadowsClear(look));
            EXPECT_EQ(look.labelColor, dimmedLabel);
        }
        // The same style when enabled has a gradient and a visible shadow, which shows that the
        // flat look comes from the disabled state.
        EXPECT_TRUE(std::holds_alternative<GradientFill>(style.look(enabled, Appearance::light).fill));
        EXPECT_FALSE(allShadowsClear(style.look(enabled, Appearance::light)));
    }
    // Disabling fades the black border from 0.85 to 0.3 but keeps its width, so the button does
    // not change size.
    EXPECT_EQ(CVTrashButtonStyle().look(disabled, Appearance::light).border, (ButtonBorder{black(0.3), 1.5}));
    EXPECT_EQ(CVTrashButtonStyle().look(enabled, Appearance::light).border, (ButtonBorder{black(0.85), 1.5}));
}

TEST(ButtonStyles, DisabledAccentIconKeepsItsGradientAndDimsLabelBorderAndShadow) {
    const ButtonStyle style = CVAccentIconButtonStyle(26);
    const ButtonLook on = style.look(enabled, Appearance::light);
    const ButtonLook off = style.look(disabled, Appearance::light);
    // Unlike the gloss styles above, this one does not switch to a flat fill. The label, border
    // and shadow alone show that it is disabled.
    EXPECT_EQ(off.fill, on.fill);
    EXPECT_EQ(std::get<GradientFill>(off.fill),
              (GradientFill{CV::accentGlossTop(), CV::accent(), CV::accentGlossBottom(), 0.38}));
    EXPECT_EQ(off.labelColor, black(0.4));
    EXPECT_EQ(off.border, (ButtonBorder{black(0.3), 1.2}));
    EXPECT_TRUE(allShadowsClear(off));
    EXPECT_EQ(on.shadows.front().color, withOpacity(CV::accent(), 0.25));
}

TEST(ButtonStyles, DisabledSecondaryStillTakesTheHoverFillAndDimsOnlyLabelAndBorder) {
    const ButtonStyle style = CVSecondaryButtonStyle();
    for (const auto appearance : {Appearance::light, Appearance::dark}) {
        const ButtonLook look = style.look(disabledHovered, appearance);
        // The fill follows the pointer even when the button is disabled; just the label at 0.6 and
        // the border at half its opacity tell the states apart.
        EXPECT_EQ(look.fill, ButtonFill(CV::surfaceRaised().resolved(appearance)));
        EXPECT_EQ(look.labelColor, withOpacity(SystemColors::secondaryLabel().resolved(appearance), 0.6));
        EXPECT_EQ(look.border, (ButtonBorder{withOpacity(CV::hairline().resolved(appearance), 0.5), 1}));
        EXPECT_EQ(style.look(enabled, appearance).fill, ButtonFill(clear));
        // Pressing has its own fill, which takes the place of the hover fill when both flags are
        // set.
        EXPECT_EQ(style.look(pressedAndHovered, appearance).fill, ButtonFill(CV::surfacePop().resolved(appearance)));
    }
}

TEST(ButtonStyles, DisabledGhostIconNeverLightsUpAndIsHalfTransparent) {
    const ButtonStyle style = CVGhostIconButtonStyle(26);
    // The hovered flag is set here, yet the fill stays clear and the label keeps its secondary
    // colour. Dimming is done through the opacity of the whole look, not through the label colour.
    const ButtonLook off = style.look(disabledHovered, Appearance::light);
    EXPECT_EQ(off.fill, ButtonFill(clear));
    EXPECT_EQ(off.labelColor, SystemColors::secondaryLabel().light);
    EXPECT_EQ(off.opacity, 0.5);
    const ButtonLook lit = style.look(hovered, Appearance::light);
    EXPECT_EQ(lit.fill, ButtonFill(CV::surfaceRaised().light));
    EXPECT_EQ(lit.labelColor, SystemColors::primaryLabel().light);
    EXPECT_EQ(lit.opacity, 1);
    // The argument of the style is the side of a square frame.
    EXPECT_EQ(lit.frame, QSizeF(26, 26));
}

TEST(ButtonStyles, PressedWinsOverHoveringForBrightness) {
    for (const auto& style : {CVPrimaryButtonStyle(), CVDestructiveButtonStyle(), CVTrashButtonStyle(),
                              CVAccentIconButtonStyle(26)}) {
        SCOPED_TRACE(style.name);
        // The two effects are not added: a pressed button under the pointer gets -0.06, not -0.06
        // + 0.05 = -0.01.
        EXPECT_DOUBLE_EQ(style.look(pressedAndHovered, Appearance::light).brightness, -0.06);
        EXPECT_DOUBLE_EQ(style.look(hovered, Appearance::light).brightness, 0.05);
        EXPECT_DOUBLE_EQ(style.look(enabled, Appearance::light).brightness, 0);
    }
    const ButtonLook primary = CVPrimaryButtonStyle().look(pressedAndHovered, Appearance::light);
    ASSERT_EQ(primary.shadows.size(), 2u);
    // The first shadow keeps a wider radius while the button is pressed under the pointer, 13
    // against 9 at rest, although the brightness follows the press.
    EXPECT_EQ(primary.shadows[0].radius, 13);
    EXPECT_EQ(primary.shadows[1].radius, 4);
    EXPECT_EQ(CVPrimaryButtonStyle().look(enabled, Appearance::light).shadows[0].radius, 9);
}

TEST(ButtonStyles, ShadowRadiiGrowOnHover) {
    struct Case {
        ButtonStyle style;
        qreal resting;
        qreal hovering;
    };
    for (const auto& [style, resting, hovering] : {Case{CVDestructiveButtonStyle(), 8, 12}, Case{CVTrashButtonStyle(), 10, 14},
                                                   Case{CVAccentIconButtonStyle(26), 3, 5}}) {
        SCOPED_TRACE(style.name);
        // Only the first shadow of each style is compared, so a further shadow could change
        // without failing here.
        EXPECT_EQ(style.look(enabled, Appearance::light).shadows.front().radius, resting);
        EXPECT_EQ(style.look(hovered, Appearance::light).shadows.front().radius, hovering);
    }
}

TEST(ButtonStyles, SizesFontsScalesAndPressAnimations) {
    // A style takes its size either from padding around the label or from a fixed frame. Rows with
    // a frame therefore have zero padding, and rows with padding have no frame.
    struct Case {
        ButtonStyle style;
        int fontPixels;
        bool bold;
        qreal horizontalPadding;
        qreal verticalPadding;
        std::optional<QSizeF> frame;
        qreal pressedScale;
        // Duration of the press in seconds. The compact settings styles leave it unset.
        std::optional<double> animation;
    };
    for (const auto& c : {
             Case{CVPrimaryButtonStyle(), 13, true, 16, 7, std::nullopt, 0.98, 0.12},
             Case{CVDestructiveButtonStyle(), 13, true, 16, 7, std::nullopt, 0.98, 0.12},
             Case{CVSecondaryButtonStyle(), 13, false, 12, 7, std::nullopt, 0.98, 0.12},
             Case{CVTrashButtonStyle(), 15, true, 0, 0, QSizeF(48, 30), 0.97, 0.12},
             Case{CVAccentIconButtonStyle(26), 14, true, 0, 0, QSizeF(26, 26), 0.96, 0.12},
             Case{CVGhostIconButtonStyle(28), 13, false, 0, 0, QSizeF(28, 28), 0.94, 0.1},
             Case{SettingsCompactPrimary(), 12, true, 11, 4, std::nullopt, 0.97, std::nullopt},
             Case{SettingsCompactSecondary(), 12, true, 10, 4, std::nullopt, 0.97, std::nullopt},
         }) {
        SCOPED_TRACE(c.style.name);
        const ButtonLook look = c.style.look(enabled, Appearance::light);
        EXPECT_EQ(look.font.pixelSize(), c.fontPixels);
        // Compares with DemiBold as the lower limit, so semibold and bold fonts both count as
        // bold.
        EXPECT_EQ(look.font.weight() >= QFont::DemiBold, c.bold);
        EXPECT_EQ(look.horizontalPadding, c.horizontalPadding);
        EXPECT_EQ(look.verticalPadding, c.verticalPadding);
        EXPECT_EQ(look.frame, c.frame);
        EXPECT_EQ(look.scale, 1);
        // The state is both pressed and hovered, but the resting scale is 1 for each style, so the
        // difference is the press effect.
        EXPECT_DOUBLE_EQ(c.style.look(pressedAndHovered, Appearance::light).scale, c.pressedScale);
        EXPECT_EQ(look.pressAnimationSeconds, c.animation);
    }
}

TEST(ButtonStyles, GlossFillsAndTheirThinBorders) {
    const ButtonLook primary = CVPrimaryButtonStyle().look(enabled, Appearance::light);
    EXPECT_EQ(std::get<GradientFill>(primary.fill),
              (GradientFill{CV::accentGlossTop(), CV::accent(), CV::accentGlossBottom(), 0.38}));
    // The thin border uses the bottom colour of the gradient at 0.55. It is kept in fillBorder,
    // apart from border, which this style leaves unset.
    EXPECT_EQ(primary.fillBorder, (ButtonBorder{withOpacity(CV::accentGlossBottom(), 0.55), 0.5}));
    EXPECT_FALSE(primary.border);
    const ButtonLook destructive = CVDestructiveButtonStyle().look(enabled, Appearance::light);
    EXPECT_EQ(std::get<GradientFill>(destructive.fill),
              (GradientFill{CV::dangerGlossTop(), CV::danger(), CV::dangerGlossBottom(), 0.28}));
    EXPECT_EQ(destructive.fillBorder, (ButtonBorder{withOpacity(CV::dangerGlossBottom(), 0.55), 0.5}));
    // The Trash style's black border lies over the fill, outside the brightness change.
    const ButtonLook trash = CVTrashButtonStyle().look(hovered, Appearance::light);
    // Here the two fields are used the other way round from the primary and destructive styles.
    // Moving the border to fillBorder would let hovering lighten it.
    EXPECT_FALSE(trash.fillBorder);
    EXPECT_TRUE(trash.border);
}

TEST(ButtonStyles, CompactStylesIgnoreEnabledAndHover) {
    for (const auto& style : {SettingsCompactPrimary(), SettingsCompactSecondary()}) {
        SCOPED_TRACE(style.name);
        for (const auto appearance : {Appearance::light, Appearance::dark}) {
            for (const bool pressed : {false, true}) {
                // The reference is enabled and not hovered, and is made anew for each pressed
                // value because pressing does change these styles, for instance the scale. The
                // other three combinations of enabled and hovered must equal it in both
                // appearances.
                const ButtonLook reference = style.look({true, false, pressed}, appearance);
                EXPECT_EQ(style.look({false, false, pressed}, appearance), reference);
                EXPECT_EQ(style.look({true, true, pressed}, appearance), reference);
                EXPECT_EQ(style.look({false, true, pressed}, appearance), reference);
            }
        }
    }
    const ButtonLook primary = SettingsCompactPrimary().look(enabled, Appearance::light);
    EXPECT_EQ(primary.cornerRadius, 5);
    EXPECT_EQ(primary.labelColor, QColor(Qt::black));
    EXPECT_EQ(primary.border, (ButtonBorder{black(0.18), 1}));
    // The size has to be confirmed before the element is read, so a missing shadow stops the test
    // instead of reading past the end.
    ASSERT_EQ(primary.shadows.size(), 1u);
    EXPECT_EQ(primary.shadows[0], (ButtonShadow{withOpacity(CV::accent(), 0.4), 4, QPointF(0, 1)}));
    const ButtonLook secondary = SettingsCompactSecondary().look(enabled, Appearance::dark);
    EXPECT_EQ(secondary.fill, ButtonFill(CV::surfaceRaised().dark));
    EXPECT_EQ(secondary.border, (ButtonBorder{CV::hairline().dark, 1}));
    // The secondary style has no shadow entry at all, unlike the disabled gloss styles, which keep
    // clear ones.
    EXPECT_TRUE(secondary.shadows.empty());
}

TEST(ButtonStyles, DarkAppearanceGivesTheDarkTokens) {
    const ButtonLook secondary = CVSecondaryButtonStyle().look(pressedAndHovered, Appearance::dark);
    // Literal values pin the dark tokens themselves. The fill is the pressed one, so this is the
    // dark surfacePop colour; comparing with the token would pass whatever its value was.
    EXPECT_EQ(secondary.fill, ButtonFill(QColor(0x26, 0x27, 0x2C)));
    EXPECT_EQ(secondary.labelColor, SystemColors::primaryLabel().dark);
    // The button is enabled, so the border has the full 0.09 opacity of the dark hairline and not
    // the halved one of the disabled state.
    EXPECT_EQ(secondary.border->color, QColor::fromRgbF(1, 1, 1, 0.09f));
}

}  // namespace
}  // namespace corvanta
