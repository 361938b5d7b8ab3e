/*
 * Implements a sidebar row as a button that wraps a content widget, together with its accessible
 * interface. The content lets mouse events through, so the button handles the click, and painting
 * adds only the highlight behind the content. The selected flag drives both that highlight and the
 * state reported to assistive technologies. The accessible interface takes effect only after
 * installSidebarRowAccessibility has registered its factory with Qt.
 */
#include "app/views/sidebar/SidebarRow.h"

#include "app/views/design/CVColors.h"
#include "app/views/design/SelectionBar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace corvanta {

namespace {

class SidebarRowAccessible : public QAccessibleWidget {
public:
    explicit SidebarRowAccessible(SidebarRow* row) : QAccessibleWidget(row, QAccessible::Button) {
        // Makes this row count as the controller of objects connected to its clicked signal in
        // accessibility relations.
        addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = static_cast<SidebarRow*>(widget())->isSelected();
        return state;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        // Goes through click(), so a press from assistive technology emits the same signals as the
        // mouse and does nothing on a disabled row.
        if (action == pressAction()) static_cast<SidebarRow*>(widget())->click();
    }
};

QAccessibleInterface* sidebarRowFactory(const QString& className, QObject* object) {
    // Qt passes the namespaced class name from the meta-object, so the string must change if the
    // class is renamed or moved. Returning null lets other factories try.
    if (className == QLatin1String("corvanta::SidebarRow") && object->isWidgetType()) {
        return new SidebarRowAccessible(static_cast<SidebarRow*>(object));
    }
    return nullptr;
}

}  // namespace

SidebarRow::SidebarRow(QWidget* content, const QString& name, const QString& help, QWidget* parent)
    : QAbstractButton(parent), content_(content) {
    setText(name);
    setAccessibleName(name);
    setToolTip(help);
    setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 12, 0);
    content_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(content_);
}

void SidebarRow::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    QAccessible::State changed;
    // Here the flag names which state changed, not its new value. Clients read the value through
    // state(), so selected_ is set before the event is sent.
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    update();
}

QSize SidebarRow::sizeHint() const { return layout()->sizeHint(); }

void SidebarRow::paintEvent(QPaintEvent*) {
    if (!selected_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(6, 1, -6, -1);
    QPainterPath shape;
    shape.addRoundedRect(area, 8, 8);
    painter.fillPath(shape, withOpacity(CV::accent(), 0.45));
    painter.strokePath(shape, QPen(withOpacity(CV::accent(), 0.9), 1));
    // For a row 200 by 40, the area is 188 by 38 at (6, 1) and the bar 3 by 26 at (6, 7).
    const QRectF bar(area.left(), area.top() + 6, 3, area.height() - 12);
    paintSelectionBar(painter, bar);
}

void installSidebarRowAccessibility() {
    // A function-local static runs the lambda on the first call only, so later calls register
    // nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(sidebarRowFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace corvanta
