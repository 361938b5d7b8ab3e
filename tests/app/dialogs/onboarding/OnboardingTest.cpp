/*
 * Tests the first-run introduction from its parts upward: the window frame that makes room for it,
 * text with bold words and inline symbols, the card about the Finder menu item, and the whole view
 * as a sheet. The Finder is replaced by a fake that counts requests and keeps the reply function,
 * so a test chooses when and with what the card is answered. Widgets are checked in shown windows,
 * because visibility, focus and heights depend on that.
 */
#include "app/dialogs/onboarding/FinderRightClickCard.h"
#include "app/dialogs/onboarding/OnboardingView.h"
#include "app/dialogs/onboarding/WelcomeWindowFit.h"
#include "app/views/design/buttons/CVButton.h"
#include "app/views/design/surfaces/OverlayHost.h"
#include "app/views/design/surfaces/SheetLayer.h"
#include "app/views/design/text/MarkedTextLabel.h"
#include "app/views/design/text/TextStyles.h"
#include "tests/app/kit/UiDump.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(WelcomeWindowFit, GrowsDownwardThenUpwardButNeverBeyondTheVisibleArea) {
    const QRect visible(0, 25, 1440, 875);  // below a 25-pixel menu bar
    struct Case {
        const char* name;
        QRect frame;
        int content, sheet;
        std::optional<QRect> grown;
    };
    // The expected heights follow one rule: the content must reach the sheet's height plus 36, and
    // the frame grows by what is missing. In the first row 700 + 36 - 560 = 176, so 600 becomes
    // 776. In the second the bottom may not pass 900, so the top moves up to 900 - 776 = 124. In
    // the third 1276 is cut to the visible 875. A sheet of 724 needs exactly 760 and changes
    // nothing; 725 adds one pixel.
    const Case cases[] = {
        {"room to grow", {100, 100, 980, 600}, 560, 700, QRect(100, 100, 980, 776)},
        {"bottom beyond the visible area", {100, 300, 980, 600}, 560, 700, QRect(100, 124, 980, 776)},
        {"taller than the visible area", {100, 100, 980, 600}, 560, 1200, QRect(100, 25, 980, 875)},
        {"already big enough", {100, 100, 980, 800}, 760, 600, std::nullopt},
        {"exactly big enough", {100, 100, 980, 800}, 760, 724, std::nullopt},
        {"one pixel short", {100, 50, 980, 800}, 760, 725, QRect(100, 50, 980, 801)},
        {"already as tall as the visible area", {100, 25, 980, 875}, 830, 1200, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WelcomeWindowFit::grownFrame(c.frame, c.content, c.sheet, visible), c.grown) << c.name;
    }
}

TEST(MarkedText, BoldsMarkedWordsAndDrawsSymbolsInline) {
    const QFont font = textFont(TextStyle::caption);
    // One string covers several rules: a closed pair of asterisks turns bold, a known symbol is
    // drawn, characters special in HTML are escaped, and the unclosed pair at the end stays as
    // typed. The font and glyph in the middle of the result are not pinned.
    const QString html = markedTextHtml(QStringLiteral("Scroll to **Extensions**, click {info.circle} <here> & **go"), font);
    EXPECT_TRUE(html.startsWith(QStringLiteral("Scroll to <b>Extensions</b>, click <span style=\"font-family:")));
    EXPECT_TRUE(html.endsWith(QStringLiteral("</span> &lt;here&gt; &amp; **go"))) << html.toStdString();
    // An unknown symbol name and a lone brace come back unchanged instead of vanishing.
    EXPECT_EQ(markedTextHtml(QStringLiteral("{no.such.symbol} {"), font), QStringLiteral("{no.such.symbol} {"));
}

// A Finder status check whose answers the test gives.
struct FinderFake {
    int checks = 0;
    int opens = 0;
    // Holds the reply of the latest check and is empty before the first one, when calling it would
    // throw. Answering with no value means that the state is unknown.
    std::function<void(std::optional<bool>)> answer;

    FinderRightClickFlows flows() {
        // Both functions keep a pointer to this object, so it has to be alive whenever the card
        // asks or opens.
        return {[this](auto reply) {
                    ++checks;
                    answer = std::move(reply);
                },
                [this] { ++opens; }};
    }
};

// Names the visible parts in a fixed order, as in "open instruction". Children of a card that is
// not shown count as hidden, so the card has to be shown first. All three widgets must exist even
// while hidden, since the lookups are not checked for null.
QString visibleState(const FinderRightClickCard& card) {
    QString state;
    for (const char* name : {"finderRightClick.on", "finderRightClick.open", "finderRightClick.instruction"}) {
        if (card.findChild<QWidget*>(name)->isVisible()) state += QString::fromLatin1(name).section('.', 1) + ' ';
    }
    return state.trimmed();
}

TEST(FinderRightClickCard, ShowsOnOnlyWhileKnownToBeOnAndAsksAgainOnEveryActivation) {
    FinderFake finder;
    FinderRightClickCard card(finder.flows());
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    EXPECT_GE(finder.checks, 1);
    EXPECT_EQ(visibleState(card), "open instruction");  // before the first answer
    // The order matters: "on" is followed once by off and once by unknown, so neither may leave
    // the earlier "on" standing.
    for (const auto& [answer, shown] : {std::pair<std::optional<bool>, const char*>{std::nullopt, "open instruction"},
                                        {true, "on"}, {false, "open instruction"}, {true, "on"}, {std::nullopt, "open instruction"}}) {
        const int checks = finder.checks;
        // Emitted by hand, so that each round stands for one activation and must bring exactly one
        // new check.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        EXPECT_EQ(finder.checks, checks + 1);
        finder.answer(answer);
        EXPECT_EQ(card.isEnabled(), answer);
        EXPECT_EQ(visibleState(card), shown);
    }
}

TEST(FinderRightClickCard, TheButtonOpensTheSettingsPlaceAndAsksAgain) {
    FinderFake finder;
    FinderRightClickCard card(finder.flows());
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    finder.answer(false);
    const int checks = finder.checks;
    QTest::mouseClick(card.findChild<QWidget*>("finderRightClick.open"), Qt::LeftButton);
    EXPECT_EQ(finder.opens, 1);
    EXPECT_EQ(finder.checks, checks + 1);
    // This answers the check that the click started, since each new check replaces the stored
    // reply.
    finder.answer(true);
    EXPECT_EQ(visibleState(card), "on");
    EXPECT_EQ(uiDump(*card.findChild<QWidget*>("finderRightClick.on")).toStdString(),
              "QWidget #finderRightClick.on tooltip=\"The Finder right-click item is turned on.\"\n"
              "  corvanta::SymbolLabel symbol=checkmark.circle.fill\n"
              "  corvanta::TintedLabel \"On\"\n");
}

TEST(OnboardingView, ShowsThePromiseAndGetStartedRunsItsAction) {
    FinderFake finder;
    int started = 0;
    OnboardingView view(finder.flows(), [&] { ++started; });
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // With this answer the card shows its button and instruction, so the dump has no "On" part.
    // The text is compared as a whole, indentation and last line break included.
    finder.answer(false);
    EXPECT_EQ(view.width(), 520);
    EXPECT_EQ(uiDump(view).toStdString(), R"(corvanta::OnboardingView #onboarding
  corvanta::CappedHeightBox
    QWidget #onboarding.upper
      QWidget
        corvanta::SymbolLabel symbol=checkmark.shield
        corvanta::TintedLabel "Welcome to Corvanta"
        corvanta::TintedLabel "A surgical uninstaller that provably cannot cost you your data."
      QWidget
        QWidget #onboarding.guarantee.0
          corvanta::SymbolLabel symbol=eye tooltip="Read-only analysis"
          QWidget
            corvanta::TintedLabel "Read-only analysis"
            corvanta::TintedLabel "Inspecting an app changes nothing on disk. You see the evidence before anything moves."
        QWidget #onboarding.guarantee.1
          corvanta::SymbolLabel symbol=trash tooltip="Trash-first and recoverable"
          QWidget
            corvanta::TintedLabel "Trash-first and recoverable"
            corvanta::TintedLabel "Uninstalling moves items to the macOS Trash and keeps them recoverable. Permanent removal only happens in the Trash tool, on items you have already trashed and explicitly confirm."
        QWidget #onboarding.guarantee.2
          corvanta::SymbolLabel symbol=checkmark.square tooltip="You are always in control"
          QWidget
            corvanta::TintedLabel "You are always in control"
            corvanta::TintedLabel "Selection starts empty and every removal is confirmed. Nothing is ticked for you."
        QWidget #onboarding.guarantee.3
          corvanta::SymbolLabel symbol=lock.shield tooltip="Private by design"
          QWidget
            corvanta::TintedLabel "Private by design"
            corvanta::TintedLabel "No account, no telemetry, no data collection - everything stays on your Mac. Corvanta reaches the internet only to check for updates."
      QWidget
        corvanta::FinderRightClickCard #finderRightClick
          corvanta::SymbolLabel symbol=contextualmenu.and.cursorarrow
          QWidget
            corvanta::TintedLabel "Right-click any app to uninstall"
            corvanta::TintedLabel "Adds an “Uninstall with Corvanta” item to Finder’s right-click menu. It opens the read-only review screen - it never deletes anything on its own."
            corvanta::CVButton #finderRightClick.open "Open Login Items & Extensions…" tooltip="Opens System Settings so you can switch on the Corvanta Finder extension."
            corvanta::MarkedTextLabel #finderRightClick.instruction "In System Settings, scroll to **Extensions** at the bottom, click {info.circle} next to **Corvanta**, then turn on the switch in the sheet that opens."
  corvanta::HairlineDivider
  QWidget
    corvanta::CVButton #onboarding.getStarted "Get Started" tooltip="Close this introduction and start using Corvanta."
)");
    QTest::mouseClick(&view.getStartedButton(), Qt::LeftButton);
    EXPECT_EQ(started, 1);
}

TEST(OnboardingView, OpensAsASheetWithTheKeyboardOnGetStarted) {
    QWidget window;
    window.resize(900, 760);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    FinderFake finder;
    auto* view = new OnboardingView(finder.flows(), [] {});
    new SheetLayer(&window, view, [] {});
    // A widget has the focus only in the active window, and a test run may not get its window
    // activated, so this check follows the window's state. The window's own focusWidget()
    // remembers the choice in either case.
    EXPECT_EQ(view->findChild<QAbstractButton*>("onboarding.getStarted")->hasFocus(), window.isActiveWindow());
    EXPECT_EQ(window.focusWidget(), view->findChild<QAbstractButton*>("onboarding.getStarted"));
}

// As at launch: the sheet opens, and a view behind asks for the keyboard, before the window is active.
TEST(OnboardingView, OnAWindowNotYetActiveTheKeyboardIsOnGetStartedAndSpacePressesIt) {
    QWidget window;
    window.resize(900, 760);
    auto* behind = new QLineEdit(&window);
    OverlayHost overlays(&window, 1);
    FinderFake finder;
    int started = 0;
    auto* view = new OnboardingView(finder.flows(), [&] { ++started; });
    overlays.setLayer(OverlayHost::Layer{0}, new SheetLayer(&window, view));
    // This comes after the sheet is set and before the window is shown, so the field would take
    // the keyboard if the sheet did not hold it.
    behind->setFocus();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(view->getStartedButton().hasFocus()) << qPrintable(QApplication::focusWidget()->objectName());
    // The key goes to the window rather than to the button, so it reaches whichever widget really
    // has the focus.
    QTest::keyClick(window.windowHandle(), Qt::Key_Space);
    EXPECT_EQ(started, 1);
}

TEST(OnboardingView, TheUpperPartScrollsOnlyWhenTallerThanItsLimit) {
    FinderFake finder;
    int natural = 0;
    {
        // A limit too high to matter lets the upper part take its natural height, the reference
        // for the two cases below.
        OnboardingView view(finder.flows(), {}, 100000);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        natural = view.findChild<QWidget*>("onboarding.upper")->height();
    }
    ASSERT_GT(natural, 240);
    // The limit is inclusive: at exactly the natural height nothing scrolls, and one pixel less is
    // enough to scroll. Where a scroll area exists, its height must equal the limit.
    for (const auto& [cap, scrolls] : {std::pair{natural, false}, {natural - 1, true}}) {
        OnboardingView view(finder.flows(), {}, cap);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        EXPECT_EQ(view.upperScrolls(), scrolls) << cap;
        if (const auto* scroll = view.findChild<QScrollArea*>("onboarding.scroll")) {
            EXPECT_EQ(scroll->height(), cap);
        }
    }
}

}  // namespace
}  // namespace corvanta
