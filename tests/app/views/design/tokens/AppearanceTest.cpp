#include "app/views/design/tokens/ApplicationAppearance.h"
#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/tokens/DesignPalette.h"
#include "platform/appearance/qt/Appearance.h"
#include "testing/TemporaryFolder.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPalette>
#include <QToolTip>
#include <QWidget>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(Appearance, EnvironmentForcesDarkOrLightAndAnUnknownNameReadsAsLight) {
    struct Case {
        std::optional<std::string_view> variable;
        std::optional<Appearance> expected;
    };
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
    EXPECT_EQ(appearanceFromWindowLightness(127), Appearance::dark);
    EXPECT_EQ(appearanceFromWindowLightness(128), Appearance::light);
    EXPECT_EQ(appearanceFromWindowLightness(255), Appearance::light);
}

TEST(Appearance, PaletteDecidesUnlessTheEnvironmentForcesOne) {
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
        EXPECT_EQ(CV::canvas().resolved(appearanceFor(dark)), CV::canvas().light);
    }
}

QPalette platformWithWindow(const QColor& window) {
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    return palette;
}

TEST(Appearance, TheApplicationTakesTheDesignPaletteOfThePlatformsAppearanceAndFollowsThemeChanges) {
    const ScopedEnvironment unforced("CORVANTA_APPEARANCE", "");
    QColor platformWindow(0x20, 0x20, 0x20);
    int reads = 0;
    {
        const ApplicationAppearance appearance([&] {
            ++reads;
            return platformWithWindow(platformWindow);
        });
        EXPECT_EQ(appearance.appearance(), Appearance::dark);
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), CV::canvas().dark);
        EXPECT_EQ(QApplication::palette().color(QPalette::Base), CV::surface().dark);
        EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), CV::surfacePop().dark);
        QWidget window;
        EXPECT_EQ(window.palette().color(QPalette::Text), designPalette(Appearance::dark).color(QPalette::Text));

        platformWindow = QColor(0xEC, 0xEC, 0xEC);
        for (int repeat = 0; repeat < 3; ++repeat) {
            QEvent themeChange(QEvent::ThemeChange);
            QApplication::sendEvent(&window, &themeChange);
        }
        const QDeadlineTimer deadline(5000);
        while (appearance.appearance() != Appearance::light && !deadline.hasExpired()) QApplication::processEvents();
        EXPECT_EQ(reads, 2);  // one read at the start, one for the three notices of the same change
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), CV::canvas().light);
        EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), CV::surfacePop().light);
    }
    EXPECT_NE(QApplication::palette().color(QPalette::Window), CV::canvas().light);
    {
        const ScopedEnvironment forced("CORVANTA_APPEARANCE", "dark");
        const ApplicationAppearance appearance([&] { return platformWithWindow(Qt::white); });
        EXPECT_EQ(appearance.appearance(), Appearance::dark);
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), CV::canvas().dark);
    }
}

}  // namespace
}  // namespace corvanta
