#include "app/views/design/surfaces/OverlayHost.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using Layer = OverlayHost::Layer;
constexpr Layer bottom{0};
constexpr Layer lower{1};
constexpr Layer middle{2};
constexpr Layer upper{3};

// A layer that counts the keys it gets and closes itself on Escape.
class TestLayer : public QWidget {
public:
    TestLayer(OverlayHost& host, Layer layer) : host_(host), layer_(layer) {}
    int returns = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) host_.setLayer(layer_, nullptr);
        if (event->key() == Qt::Key_Return) ++returns;
    }

private:
    OverlayHost& host_;
    Layer layer_;
};

class OverlayHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(600, 400);
        auto* column = new QVBoxLayout(&window);
        column->addWidget(field);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        field->setFocus();
    }

    TestLayer* open(Layer layer) {
        auto* widget = new TestLayer(host, layer);
        host.setLayer(layer, widget);
        return widget;
    }

    QWidget window;
    QLineEdit* field = new QLineEdit(&window);
    OverlayHost host{&window, 4};
};

TEST_F(OverlayHostTest, EscapeClosesOnlyTheTopLayer) {
    open(lower);
    open(upper);
    open(bottom);
    EXPECT_EQ(host.topLayer(), host.layer(upper));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(host.isOpen(upper));
    EXPECT_TRUE(host.isOpen(lower));
    EXPECT_TRUE(host.isOpen(bottom));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(host.isOpen(lower));
    EXPECT_TRUE(host.isOpen(bottom));
}

TEST_F(OverlayHostTest, ReturnGoesToTheTopLayerOnlyAndLayersStackInOrder) {
    auto* beneath = open(middle);
    auto* above = open(upper);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(above->returns, 1);
    EXPECT_EQ(beneath->returns, 0);
    // Opened later but lower in the order: it goes beneath.
    open(lower);
    const auto children = window.children();
    EXPECT_LT(children.indexOf(host.layer(lower)), children.indexOf(beneath));
    EXPECT_EQ(above->geometry(), window.rect());
    window.resize(700, 500);
    EXPECT_EQ(above->geometry(), window.rect());
}

TEST_F(OverlayHostTest, WithoutLayersKeysReachTheFocusedWidget) {
    QTest::keyClicks(field, "abc");
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(host.topLayer(), nullptr);
}

}  // namespace
}  // namespace corvanta
