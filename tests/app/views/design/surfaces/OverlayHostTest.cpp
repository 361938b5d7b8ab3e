/*
 * Checks how an OverlayHost stacks its layers over a window and which of them gets the keyboard.
 * The fixture keeps a text field in the window and opens test layers above it, either bare or with
 * a row of buttons. Keys are mostly sent to the field underneath, so a layer that reacts shows
 * that the host redirected them. Focus tests need the window activated first and some turns of the
 * event loop after each change.
 */
#include "app/views/design/surfaces/OverlayHost.h"

#include "app/views/design/surfaces/ModalKeyboard.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace corvanta {
namespace {

using Layer = OverlayHost::Layer;
// The values run from 0 to 3 to fit the four layers the fixture's host is made with. A higher
// value lies further up.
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
        // The layer removes itself from inside its own key handler. An Escape cannot also match
        // the Return check below, so no member is touched after this call.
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

    // Puts an empty layer into the given slot. It has no focusable child, so these tests look at
    // the routing of keys alone.
    TestLayer* open(Layer layer) {
        auto* widget = new TestLayer(host, layer);
        host.setLayer(layer, widget);
        return widget;
    }

    // A layer holding a row of the buttons "a", "b" and "c", and a button behind it made after it,
    // which follows "c" in the window's focus chain.
    TestLayer* openButtons(Layer layer) {
        auto* widget = new TestLayer(host, layer);
        auto* column = new QVBoxLayout(widget);
        column->addWidget(buttonRow());
        host.setLayer(layer, widget);
        // This button belongs to the window, not to the layer, and stays when the layer closes. It
        // is the wrong place the focus could slip to when "c" goes.
        auto* behind = new QPushButton(QStringLiteral("behind"), &window);
        behind->setObjectName(QStringLiteral("behind"));
        behind->show();
        return widget;
    }

    static QWidget* buttonRow() {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("row"));
        auto* line = new QHBoxLayout(row);
        for (const char* name : {"a", "b", "c"}) {
            auto* button = new QPushButton(QString::fromLatin1(name));
            button->setObjectName(QString::fromLatin1(name));
            button->setFocusPolicy(Qt::StrongFocus);
            line->addWidget(button);
        }
        return row;
    }

    void activate() {
        // Focus is reported only in an active window, so tests that read focusWidget() call this
        // first.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        turns();
    }

    // The keyboard settles two turns after a change, once what a layout added is shown.
    static void turns() {
        // Three turns cover the two that the keyboard needs, with one to spare.
        for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
    }

    // The order of the members matters: the field and the host are both built on the window, so it
    // comes first. On the way out the host goes first, and the window then deletes the field.
    QWidget window;
    QLineEdit* field = new QLineEdit(&window);
    OverlayHost host{&window, 4};
};

// The focused button goes; the keyboard stays in its layer: on the button rebuilt under its name,
// else on the first control of its row.
TEST_F(OverlayHostTest, AControlThatGoesHandsTheKeyboardOnWithinItsLayer) {
    struct Case {
        const char* name;
        std::function<void(QWidget& layer)> change;
        const char* expected;
    };
    const Case cases[] = {
        {"hidden", [](QWidget& layer) { layer.findChild<QWidget*>("c")->hide(); }, "a"},
        {"disabled", [](QWidget& layer) { layer.findChild<QWidget*>("c")->setEnabled(false); }, "a"},
        {"deleted", [](QWidget& layer) { delete layer.findChild<QWidget*>("c"); }, "a"},
        {"rebuilt",
         [](QWidget& layer) {
             // The old row is gone before the new one exists, so the focus cannot move straight
             // across. The new "c" has to be found again by name, which is why this case expects
             // "c" and the others "a".
             delete layer.findChild<QWidget*>("row");
             layer.layout()->addWidget(buttonRow());
         },
         "c"},
    };
    activate();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Gives the keyboard a known home before the layer opens, which is where the end of the
        // pass expects it to return.
        field->setFocus(Qt::OtherFocusReason);
        TestLayer* layer = openButtons(upper);
        QWidget* focused = layer->findChild<QWidget*>("c");
        focused->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), focused);
        each.change(*layer);
        turns();
        QWidget* now = QApplication::focusWidget();
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->objectName(), each.expected);
        EXPECT_TRUE(now->isVisible() && now->isEnabled());
        // The button "behind" is visible and enabled too, so this check is what rules it out.
        EXPECT_TRUE(layer->isAncestorOf(now));
        host.setLayer(upper, nullptr);
        turns();
        EXPECT_EQ(QApplication::focusWidget(), field) << "closing the layer gives the keyboard back";
    }
}

// Return and Enter press the focused button of the top layer, as Space does; a layer that keeps
// Return for its default button, and a focused switch, leave them to the layer.
TEST_F(OverlayHostTest, ReturnPressesTheFocusedButtonUnlessTheLayerKeepsIt) {
    struct Case {
        const char* name;
        bool layerKeepsReturn;
        bool toggle;
        bool pressed;
    };
    const Case cases[] = {
        {"push button", false, false, true},
        {"layer keeps Return", true, false, false},
        {"switch", false, true, false},
    };
    activate();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        TestLayer* layer = openButtons(upper);
        // Set before any key is sent, since it changes who receives Return.
        if (each.layerKeepsReturn) ModalKeyboard::keepReturnForDefaultButton(*layer);
        auto* button = layer->findChild<QPushButton*>("b");
        button->setCheckable(each.toggle);
        int clicks = 0;
        QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Enter);
        EXPECT_EQ(clicks, each.pressed ? 1 : 0);
        QTest::keyClick(button, Qt::Key_Return);
        EXPECT_EQ(clicks, each.pressed ? 2 : 0);
        // The layer counts Key_Return but not Key_Enter. A button that leaves both keys alone
        // therefore gives one return, not two.
        EXPECT_EQ(layer->returns, each.pressed ? 0 : 1);
        // For the switch this shows that neither key flipped it. The other cases are not checkable
        // and stay unchecked anyway.
        EXPECT_FALSE(button->isChecked());
        host.setLayer(upper, nullptr);
    }
}

TEST_F(OverlayHostTest, EscapeClosesOnlyTheTopLayer) {
    open(lower);
    open(upper);
    // The bottom layer is opened last, yet the top one is still the upper: the place in the order
    // decides, not the time of opening.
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
    // Qt keeps sibling widgets in stacking order within children(), so a smaller index means
    // further beneath.
    EXPECT_LT(children.indexOf(host.layer(lower)), children.indexOf(beneath));
    EXPECT_EQ(above->geometry(), window.rect());
    window.resize(700, 500);
    EXPECT_EQ(above->geometry(), window.rect());
}

// The counterpart of the tests above: with no layer open, the host must let typing through and
// Escape must leave the text as it is.
TEST_F(OverlayHostTest, WithoutLayersKeysReachTheFocusedWidget) {
    QTest::keyClicks(field, "abc");
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(host.topLayer(), nullptr);
}

}  // namespace
}  // namespace corvanta
