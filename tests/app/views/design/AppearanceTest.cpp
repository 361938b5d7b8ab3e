/*
 * Checks how the light or dark appearance is chosen: a value in the environment wins, and
 * otherwise the lightness of the window palette decides. The first two tests cover these two rules
 * separately, and the last one combines them through the design palettes and a colour token.
 */
#include "app/views/design/CVColors.h"
#include "app/views/design/DesignPalette.h"
#include "platform/appearance/qt/Appearance.h"
#include "testing/TemporaryFolder.h"

#include <QPalette>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(Appearance, EnvironmentForcesDarkOrLightAndAnUnknownNameReadsAsLight) {
    struct Case {
        std::optional<std::string_view> variable;
        std::optional<Appearance> expected;
    };
    // Names are matched exactly, so "Dark" with a capital is an unknown name and gives light. An
    // unset variable forces nothing, which is different from forcing light.
    for (const auto& [variable, expected] : {
             Case{std::nullopt, std::nullopt},
             Case{"", std::nullopt},
             Case{"dark", Appearance::dark},
             Case{"light", Appearance::light},
             Case{"Dark", Appearance::light},
             Case{"high-contrast", Appearance::light},
         }) {
        SCOPED_TRACE(std::string(variable.value_or("<unset>")));
        EXPECT_EQ(forcedAppearance(variable), expected);
    }
}

TEST(Appearance, WindowsDarkerThanMidGreyAreDark) {
    EXPECT_EQ(appearanceFromWindowLightness(0), Appearance::dark);
    // The border lies between 127 and 128 on the scale from 0 to 255, so both sides of it are
    // pinned.
    EXPECT_EQ(appearanceFromWindowLightness(127), Appearance::dark);
    EXPECT_EQ(appearanceFromWindowLightness(128), Appearance::light);
    EXPECT_EQ(appearanceFromWindowLightness(255), Appearance::light);
}

TEST(Appearance, PaletteDecidesUnlessTheEnvironmentForcesOne) {
    // The palettes are built before the environment is changed and used in all the blocks below.
    // Each block limits the lifetime of its setting, so no two settings overlap.
    const QPalette dark = designPalette(Appearance::dark);
    const QPalette light = designPalette(Appearance::light);
    {
        const ScopedEnvironment unforced("CORVANTA_APPEARANCE", "");
        EXPECT_EQ(appearanceFor(dark), Appearance::dark);
        EXPECT_EQ(appearanceFor(light), Appearance::light);
    }
    {
        const ScopedEnvironment forced("CORVANTA_APPEARANCE", "light");
        EXPECT_EQ(appearanceFor(dark), Appearance::light);
    }
    {
        const ScopedEnvironment forced("CORVANTA_APPEARANCE", "dark");
        EXPECT_EQ(appearanceFor(light), Appearance::dark);
    }
    {
        // An appearance that matches neither resolves every token to its light value.
        const ScopedEnvironment unknown("CORVANTA_APPEARANCE", "sepia");
        // The palette is the dark one, so getting the light canvas shows that an unknown name
        // overrides the palette and is not ignored.
        EXPECT_EQ(CV::canvas().resolved(appearanceFor(dark)), CV::canvas().light);
    }
}

}  // namespace
}  // namespace corvanta
