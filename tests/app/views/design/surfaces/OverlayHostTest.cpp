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
    OverlayHost host{&window};
};

TEST_F(OverlayHostTest, EscapeClosesOnlyTheTopLayer) {
    open(Layer::trashConfirmation);
    open(Layer::settings);
    open(Layer::notice);
    EXPECT_EQ(host.topLayer(), host.layer(Layer::settings));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(host.isOpen(Layer::settings));
    EXPECT_TRUE(host.isOpen(Layer::trashConfirmation));
    EXPECT_TRUE(host.isOpen(Layer::notice));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(host.isOpen(Layer::trashConfirmation));
    EXPECT_TRUE(host.isOpen(Layer::notice));
}

TEST_F(OverlayHostTest, ReturnGoesToTheTopLayerOnlyAndLayersStackInOrder) {
    auto* lower = open(Layer::helperSetup);
    auto* upper = open(Layer::transparency);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(upper->returns, 1);
    EXPECT_EQ(lower->returns, 0);
    // Opened later but lower in the order: it goes beneath.
    open(Layer::deleteConfirmation);
    const auto children = window.children();
    EXPECT_LT(children.indexOf(host.layer(Layer::deleteConfirmation)), children.indexOf(lower));
    EXPECT_EQ(upper->geometry(), window.rect());
    window.resize(700, 500);
    EXPECT_EQ(upper->geometry(), window.rect());
}

TEST_F(OverlayHostTest, WithoutLayersKeysReachTheFocusedWidget) {
    QTest::keyClicks(field, "abc");
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(host.topLayer(), nullptr);
}

}  // namespace
}  // namespace corvanta
