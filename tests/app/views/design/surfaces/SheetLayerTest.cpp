/*
 * Shrinks a sheet inside a shown SheetLayer and checks two things: its new centred place, and that
 * the whole area of its old card was repainted. An event filter adds up the layer's paint regions
 * until they cover that area.
 */
#include "app/views/design/surfaces/SheetLayer.h"

#include <QApplication>
#include <QPaintEvent>
#include <QRegion>
#include <QTest>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

// Collects what a widget repaints.
class PaintedRegion : public QObject {
public:
    QRegion region;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
        // Returning false lets the paint event go on to the widget.
        return false;
    }
};

TEST(SheetLayer, ASheetThatShrinksIsCentredAgainAndWhereItsCardWasIsRepainted) {
    QWidget host;
    host.resize(800, 600);
    auto* sheet = new QWidget;
    sheet->resize(400, 360);
    auto* layer = new SheetLayer(&host, sheet);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    const QRect before = sheet->geometry();
    // Centred across: (800 - 400) / 2 = 200. After shrinking to 300 it is 250, and the top stays
    // at 24.
    EXPECT_EQ(before, QRect(200, 24, 400, 360));

    PaintedRegion painted;
    // Installed after the first showing, so the initial painting does not count.
    layer->installEventFilter(&painted);
    sheet->resize(300, 200);
    EXPECT_TRUE(QTest::qWaitFor([&] { return (QRegion(before) - painted.region).isEmpty(); }));
    EXPECT_EQ(sheet->geometry(), QRect(250, 24, 300, 200));
}

}  // namespace
}  // namespace corvanta
