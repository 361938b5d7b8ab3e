/*
 * Compares the top edge of a SymbolButton after a mouse click and after a Tab key press. The click
 * must leave the focus in the text field, and Tab must move it to the button and draw an accent
 * coloured ring.
 */
#include "app/views/design/buttons/SymbolButton.h"
#include "app/views/design/text/TextStyles.h"
#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/tokens/DesignPalette.h"
#include "app/views/design/tokens/SystemColors.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

// A tick box the keyboard reached shows where the keyboard is; a click does not take the keyboard.
TEST(SymbolButtonTest, OnlyTheKeyboardFocusRingsIt) {
    QWidget window;
    window.setPalette(designPalette(Appearance::light));
    window.resize(120, 80);
    // Qt's focus chain follows the order of creation, so making the field before the button is
    // what lets one Tab lead from the first to the second.
    auto* field = new QLineEdit(&window);
    field->resize(30, 20);
    auto* tick = new SymbolButton("square", textFont(TextStyle::title3), SystemColors::secondaryLabel(), &window);
    tick->move(40, 20);
    tick->resize(tick->sizeHint());
    window.show();
    // A widget reports focus only while its window is active, so the focus checks depend on this.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus(Qt::OtherFocusReason);

    QTest::mouseClick(tick, Qt::LeftButton);
    EXPECT_TRUE(field->hasFocus());
    const QPoint topEdge(tick->width() / 2, 0);
    // Taken after the click, so a ring drawn by clicking would show up as equal colours below.
    const QColor resting = tick->grab().toImage().pixelColor(topEdge);

    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(tick->hasFocus());
    const QColor ringed = tick->grab().toImage().pixelColor(topEdge);
    EXPECT_NE(ringed, resting);
    EXPECT_NEAR(ringed.red(), CV::accent().red(), 8) << ringed.name().toStdString();
    EXPECT_NEAR(ringed.green(), CV::accent().green(), 8);
    EXPECT_NEAR(ringed.blue(), CV::accent().blue(), 8);
}

}  // namespace
}  // namespace corvanta
