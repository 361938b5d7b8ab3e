/*
 * Decides ahead of each click whether a layer over a control takes it or lets it through. The
 * answer lives in one widget attribute, which updateClickThrough sets from catchesClicks on
 * construction and again when the enabled flag, the parent or the window's activation changes, or
 * the catcher is shown. A press that lands here activates the window, then runs the action.
 */
#include "app/views/design/buttons/FirstClickCatcher.h"

#include "app/views/design/buttons/FirstClickRules.h"

#include <QEvent>
#include <QMouseEvent>

namespace corvanta {

FirstClickCatcher::FirstClickCatcher(QWidget* control, std::function<void()> action)
    : QWidget(control), action_(std::move(action)) {
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(control->rect());
    control->installEventFilter(this);
    updateClickThrough();
}

void FirstClickCatcher::setCatcherEnabled(bool enabled) {
    catcherEnabled_ = enabled;
    updateClickThrough();
}

void FirstClickCatcher::setAction(std::function<void()> action) {
    action_ = std::move(action);
}

// A catcher that is its own window, or whose window is hidden, counts as having none and lets
// clicks through. When enabled, it gives true in a visible inactive window and false once that
// window is active.
bool FirstClickCatcher::catchesClicks() const {
    const QWidget* top = window();
    const bool inWindow = top != nullptr && top != this && top->isVisible();
    return FirstClickRules::catchesClick(catcherEnabled_, inWindow, inWindow && top->isActiveWindow());
}

void FirstClickCatcher::updateClickThrough() {
    // Qt picks the receiver of a click before asking anyone, so the catcher steps aside in advance.
    setAttribute(Qt::WA_TransparentForMouseEvents, !catchesClicks());
}

bool FirstClickCatcher::eventFilter(QObject* watched, QEvent* event) {
    // A child does not follow its parent's size by itself, so the new size is copied to keep the
    // control covered.
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

bool FirstClickCatcher::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // Child widgets hear of their window's activation through these two events.
    const auto type = event->type();
    if (type == QEvent::WindowActivate || type == QEvent::WindowDeactivate || type == QEvent::ParentChange)
        updateClickThrough();
    return handled;
}

void FirstClickCatcher::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateClickThrough();
}

void FirstClickCatcher::mousePressEvent(QMouseEvent* event) {
    // Accepted even when disabled, so that the press does not go on to the parent, which is the
    // control.
    event->accept();
    if (!FirstClickRules::runsAction(catcherEnabled_)) return;
    window()->activateWindow();
    if (action_) action_();
}

}  // namespace corvanta
