/*
 * Checks how the application picks dark or light and carries that choice to its widgets. An
 * environment variable decides first and otherwise the lightness of the platform's window colour
 * does; ApplicationAppearance then gives widgets the matching design palette and follows later
 * theme changes. A played platform supplies the palette and the notices. Palettes and the
 * environment are shared by the whole process, so the tests pin the variable in a scope, and
 * ApplicationAppearance objects live in blocks where the state after them matters.
 */
#include "app/views/design/tokens/ApplicationAppearance.h"
#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/tokens/DesignPalette.h"
#include "app/views/sidebar/SidebarSearchField.h"
#include "platform/appearance/qt/Appearance.h"
#include "testing/TemporaryFolder.h"
#include "tests/app/kit/MainWindowGallery.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QDeadlineTimer>
#include <QPalette>
#include <QTest>
#include <QToolTip>
#include <QWidget>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

// Unset and empty both leave the choice to the palette. Names match by exact case, so "Dark"
// counts as unknown and gives light.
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
    // Lightness runs from 0 to 255 and the switch lies between 127 and 128, so both neighbours are
    // tested along with the two ends.
    EXPECT_EQ(appearanceFromWindowLightness(0), Appearance::dark);
    EXPECT_EQ(appearanceFromWindowLightness(127), Appearance::dark);
    EXPECT_EQ(appearanceFromWindowLightness(128), Appearance::light);
    EXPECT_EQ(appearanceFromWindowLightness(255), Appearance::light);
}

TEST(Appearance, PaletteDecidesUnlessTheEnvironmentForcesOne) {
    const QPalette dark = designPalette(Appearance::dark);
    const QPalette light = designPalette(Appearance::light);
    {
        // An empty value stands for "not forced" here, as the first test establishes, so a
        // variable set in the surrounding shell cannot decide the result.
        const ScopedEnvironment unforced("CORVANTA_APPEARANCE", "");
        EXPECT_EQ(appearanceFor(dark), Appearance::dark);
        EXPECT_EQ(appearanceFor(light), Appearance::light);
    }
    {
        const ScopedEnvironment forced("CORVANTA_APPEARANCE", "light");
        // The forced name wins over a palette that says the opposite, here and in the next block.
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

// Sets the window colour alone, since its lightness is what decides the appearance. The greys used
// below have lightness 32 for dark and 236 for light, well to either side of the limit.
QPalette platformWithWindow(const QColor& window) {
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    return palette;
}

// The platform's scheme as a test plays it: a palette read through the seam, and the theme change the
// platform announces to every window.
class PlayedPlatform {
public:
    // The returned function holds a pointer to this object and counts its calls, so the object
    // must outlive the ApplicationAppearance that reads through it. The tests therefore declare
    // the platform first.
    ApplicationAppearance::PlatformPalette palette() {
        return [this] {
            ++reads;
            return platformWithWindow(scheme == Appearance::dark ? QColor(0x20, 0x20, 0x20) : QColor(0xEC, 0xEC, 0xEC));
        };
    }
    void change(Appearance next, const ApplicationAppearance& appearance) {
        // The scheme changes before the first notice, so a read prompted by any of the notices
        // already finds the new palette.
        scheme = next;
        // Several notices go to each window for one change, so that the count of reads can show
        // whether they are gathered into one.
        for (int notice = 0; notice < 3; ++notice) {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                QEvent themeChange(QEvent::ThemeChange);
                QApplication::sendEvent(window, &themeChange);
            }
        }
        // The new appearance may arrive only after events have run, so this waits for it, up to
        // five seconds. Running out of time is not reported here; the caller's own expectations
        // fail instead. If the appearance already equals next, the loop ends at once.
        const QDeadlineTimer deadline(5000);
        while (appearance.appearance() != next && !deadline.hasExpired()) QApplication::processEvents();
        // One more round delivers events that the switch itself has queued, before the caller
        // looks at the widgets.
        QApplication::processEvents();
    }

    Appearance scheme = Appearance::dark;
    int reads = 0;
};

TEST(Appearance, WidgetsTakeTheDesignPaletteOfThePlatformsSchemeWhileTheApplicationPaletteStaysThePlatforms) {
    const ScopedEnvironment unforced("CORVANTA_APPEARANCE", "");
    // Read before ApplicationAppearance exists, as the value that must still hold while it lives
    // and after it has gone.
    const QColor platformWindow = QGuiApplication::palette().color(QPalette::Window);
    PlayedPlatform platform;
    {
        const ApplicationAppearance appearance(platform.palette());
        QWidget window;
        QLabel label(&window);
        QLineEdit field(&window);
        QTreeView list(&window);
        window.ensurePolished();  // as showing it would
        const auto expectDesign = [&](Appearance scheme) {
            SCOPED_TRACE(scheme == Appearance::dark ? "dark" : "light");
            EXPECT_EQ(appearance.appearance(), scheme);
            const QPalette design = designPalette(scheme);
            // The widgets are of different classes because Qt can hold a separate palette for each
            // class, and a plain window alone would not show one that was missed.
            for (const QWidget* widget : std::initializer_list<const QWidget*>{&window, &label, &field, &list}) {
                SCOPED_TRACE(widget->metaObject()->className());
                EXPECT_EQ(widget->palette().color(QPalette::Window), CV::canvas().resolved(scheme));
                EXPECT_EQ(widget->palette().color(QPalette::Text), design.color(QPalette::Text));
            }
            // Tooltips have a palette of their own, apart from the one widgets inherit, so it is
            // checked separately.
            EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), CV::surfacePop().resolved(scheme));
            // What the platform says stays readable under the design palette.
            EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window), platformWindow);
        };
        expectDesign(Appearance::dark);
        platform.change(Appearance::light, appearance);
        expectDesign(Appearance::light);
        // Going back to dark shows that nothing of the light palette stays behind.
        platform.change(Appearance::dark, appearance);
        expectDesign(Appearance::dark);
        EXPECT_EQ(platform.reads, 3);  // one at the start, one for all the notices of each change
    }
    // Made after the ApplicationAppearance is destroyed: a new widget must get the platform's
    // colours again.
    QWidget afterwards;
    afterwards.ensurePolished();
    EXPECT_EQ(afterwards.palette().color(QPalette::Window), platformWindow);
    {
        const ScopedEnvironment forced("CORVANTA_APPEARANCE", "dark");
        // The platform reports a white window here, so the dark result can come only from the
        // variable.
        const ApplicationAppearance appearance([&] { return platformWithWindow(Qt::white); });
        EXPECT_EQ(appearance.appearance(), Appearance::dark);
        QWidget window;
        window.ensurePolished();
        EXPECT_EQ(window.palette().color(QPalette::Window), CV::canvas().dark);
    }
}

// The whole window content, built once while the platform is dark, against the same content built fresh in
// each appearance the platform then plays: every surface, the search fields' text included, follows.
TEST(Appearance, EverySurfaceOfTheWindowFollowsThePlatformDarkLightDark) {
    const ScopedEnvironment unforced("CORVANTA_APPEARANCE", "");
    PlayedPlatform platform;
    const ApplicationAppearance appearance(platform.palette());
    const auto shown = [] {
        auto page = buildMainWindowGallery();
        page->show();
        // An ASSERT would need a function returning void, so a failed wait is recorded and the
        // page is returned all the same.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        QApplication::processEvents();
        return page;
    };
    const auto picture = [](QWidget& page) {
        if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();  // no caret in the picture
        // Lets the repaint caused by the lost focus happen before the picture is taken.
        QApplication::processEvents();
        return page.grab().toImage();
    };
    const auto kept = shown();
    // The platform starts out dark, so light comes first and both steps are real changes for the
    // kept window.
    for (const Appearance scheme : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(scheme == Appearance::dark ? "dark" : "light");
        platform.change(scheme, appearance);
        const QPalette design = designPalette(scheme);
        for (const QLineEdit* field : kept->findChildren<QLineEdit*>()) {
            SCOPED_TRACE(field->objectName().toStdString());
            EXPECT_EQ(field->palette().color(QPalette::Text), design.color(QPalette::Text));
            EXPECT_EQ(field->palette().color(QPalette::PlaceholderText), design.color(QPalette::PlaceholderText));
        }
        // Icons load in the background; once the fresh content has settled, the two pictures are the same.
        const auto fresh = shown();
        // Declared outside the wait so that the last pair taken remains for the comparison below,
        // even when the wait fails.
        QImage keptPicture;
        QImage freshPicture;
        // The comparison below says what still differs when the wait runs out.
        static_cast<void>(QTest::qWaitFor([&] {
            keptPicture = picture(*kept);
            freshPicture = picture(*fresh);
            return keptPicture == freshPicture;
        }, 5000));
        // The loops take their bounds from the kept picture and read the fresh one at the same
        // points, so unequal sizes must stop the test here.
        ASSERT_EQ(keptPicture.size(), freshPicture.size());
        int differing = 0;
        // Each comparison adds 0 or 1, so a failure reports how many pixels differ.
        for (int y = 0; y < keptPicture.height(); ++y)
            for (int x = 0; x < keptPicture.width(); ++x) differing += keptPicture.pixel(x, y) != freshPicture.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
}

// A platform theme (qt6ct) that sets the application palette, gives its classes palettes of their own and
// sets its style anew, which leaves every widget with the whole palette of that moment as its own, does
// not show through; the search field keeps only its clear background.
TEST(Appearance, APlatformThemesOwnPalettesDoNotShowThrough) {
    const ScopedEnvironment unforced("CORVANTA_APPEARANCE", "");
    PlayedPlatform platform;
    // The played platform is dark by default. Starting light makes the later step to dark a real
    // change, which is what has to clear away the foreign palettes.
    platform.scheme = Appearance::light;
    // The test replaces the application's palette, so the original is kept to be put back once the
    // ApplicationAppearance is gone.
    const QPalette original = QGuiApplication::palette();
    {
        const ApplicationAppearance appearance(platform.palette());
        QWidget window;
        QLabel label(&window);
        QLineEdit field(&window);
        SidebarSearchField search({}, &window);
        QPalette themes;
        // Filling each role in each colour group with one green that the checks do not expect
        // makes any colour that shows through visible.
        for (int group = 0; group < QPalette::NColorGroups; ++group)
            for (int role = 0; role < QPalette::NColorRoles; ++role)
                themes.setBrush(QPalette::ColorGroup(group), QPalette::ColorRole(role), Qt::darkGreen);
        // The call without a class name has to come first, because it discards palettes set
        // earlier for single classes.
        QApplication::setPalette(themes);
        QApplication::setPalette(themes, "QLabel");
        QApplication::setPalette(themes, "QLineEdit");
        // The label is left out on purpose of this step: it meets the green through the
        // application and its class, while the others also carry it as their own palette.
        for (QWidget* widget : std::initializer_list<QWidget*>{&window, &field, search.field()}) widget->setPalette(themes);
        platform.change(Appearance::dark, appearance);
        for (const QWidget* widget : std::initializer_list<const QWidget*>{&window, &label, &field, search.field()}) {
            SCOPED_TRACE(widget->metaObject()->className());
            EXPECT_EQ(widget->palette().color(QPalette::Window), CV::canvas().dark);
            EXPECT_EQ(widget->palette().color(QPalette::Text), designPalette(Appearance::dark).color(QPalette::Text));
        }
        EXPECT_EQ(search.field()->palette().color(QPalette::Base), QColor(Qt::transparent));
    }
    QApplication::setPalette(original);
}

}  // namespace
}  // namespace corvanta
