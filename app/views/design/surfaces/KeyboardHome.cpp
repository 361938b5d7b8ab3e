#include "app/views/design/surfaces/KeyboardHome.h"

#include "app/views/design/surfaces/ModalKeyboard.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>

namespace corvanta {
namespace {

bool usable(const QWidget* widget) { return widget != nullptr && widget->isVisible() && widget->isEnabled(); }

// A control Tab can reach, as opposed to a pane that took the focus for want of one.
bool isControl(const QWidget* widget) {
    return usable(widget) && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

bool within(const QWidget& area, const QWidget* widget) { return widget == &area || area.isAncestorOf(widget); }

// The controls inside `area` named `name` that the keyboard can reach, in the order they were made.
std::vector<QWidget*> namedControls(const QWidget& area, const QString& name) {
    std::vector<QWidget*> found;
    for (QWidget* widget : area.findChildren<QWidget*>(name)) {
        if (isControl(widget)) found.push_back(widget);
    }
    return found;
}

}  // namespace

KeyboardHome::KeyboardHome(QWidget* host, std::function<QWidget*()> topLayer, std::function<void()> focusHome)
    : host_(host), topLayer_(std::move(topLayer)), focusHome_(std::move(focusHome)) {
    connect(qApp, &QApplication::focusChanged, this, &KeyboardHome::focusChanged);
}

void KeyboardHome::focusChanged(QWidget* old, QWidget* now) {
    // Deleted, hidden or disabled under the keyboard, the control lost it to nothing or to whatever
    // follows it in the window, perhaps behind its layer. Its place is judged once the window has
    // built what replaces it.
    if (old != nullptr && old == remembered_.address && (now == nullptr || lost())) {
        judgingLoss_ = true;
        checkSoon();
        return;
    }
    if (now == nullptr || now->window() != host_->window()) return;
    if (waitingForControl_ && isControl(now)) stopWaiting();
    if (!judgingLoss_) remember(now);
}

void KeyboardHome::remember(QWidget* focused) {
    remembered_ = {};
    if (focused == nullptr || !host_->isAncestorOf(focused)) return;
    remembered_.address = focused;
    remembered_.control = focused;
    remembered_.name = focused->objectName();
    if (!remembered_.name.isEmpty()) {
        const auto named = namedControls(*host_, remembered_.name);
        remembered_.sameNamedBefore = int(std::find(named.begin(), named.end(), focused) - named.begin());
    }
    for (QWidget* ancestor = focused->parentWidget(); ancestor != nullptr; ancestor = ancestor->parentWidget()) {
        remembered_.ancestors.emplace_back(ancestor);
        if (ancestor == host_) break;
    }
}

bool KeyboardHome::lost() const { return remembered_.address != nullptr && !usable(remembered_.control); }

void KeyboardHome::checkSoon() {
    if (checkPosted_) return;
    checkPosted_ = true;
    // Two turns: a control added to a shown layout is shown a turn after it was added.
    QMetaObject::invokeMethod(
        this, [this] { QMetaObject::invokeMethod(this, [this] { check(); }, Qt::QueuedConnection); },
        Qt::QueuedConnection);
}

void KeyboardHome::check() {
    checkPosted_ = false;
    if (lost()) rehome();
    QWidget* focused = host_->window()->focusWidget();
    // Every control where it belongs is disabled for now (a review still being analysed): the
    // keyboard goes to the first one that becomes usable.
    if (lost() && !isControl(focused)) {
        if (!waitingForControl_) qApp->installEventFilter(this);
        waitingForControl_ = true;
        return;
    }
    stopWaiting();
    remember(usable(focused) ? focused : nullptr);
}

void KeyboardHome::stopWaiting() {
    judgingLoss_ = false;
    if (!waitingForControl_) return;
    waitingForControl_ = false;
    qApp->removeEventFilter(this);
}

bool KeyboardHome::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (waitingForControl_ && (type == QEvent::EnabledChange || type == QEvent::Show)) {
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && widget->window() == host_->window() && isControl(widget)) checkSoon();
    }
    return false;
}

void KeyboardHome::rehome() {
    QWidget& home = *this->home();
    QWidget* focused = host_->window()->focusWidget();
    QWidget* part = nearestShownPart(home);
    if (part == nullptr) {
        // Its layer closed; the closing gave the keyboard back unless it found nothing to give it to.
        if (!isControl(focused) || !within(home, focused)) focusHome_();
        return;
    }
    // The layer placed it itself.
    if (isControl(focused) && within(*part, focused)) return;
    if (QWidget* control = rebuilt(*part)) {
        control->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (part != &home && part != host_) {
        if (QWidget* control = ModalKeyboard::firstControl(*part)) {
            control->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    focusHome_();
}

QWidget* KeyboardHome::home() const {
    QWidget* top = topLayer_();
    return top != nullptr ? top : host_;
}

QWidget* KeyboardHome::nearestShownPart(const QWidget& home) const {
    for (const QPointer<QWidget>& ancestor : remembered_.ancestors) {
        if (usable(ancestor) && within(home, ancestor)) return ancestor;
    }
    return nullptr;
}

QWidget* KeyboardHome::rebuilt(QWidget& part) const {
    if (remembered_.name.isEmpty()) return nullptr;
    const auto named = namedControls(part, remembered_.name);
    if (named.empty()) return nullptr;
    return named[std::min(std::size_t(remembered_.sameNamedBefore), named.size() - 1)];
}

}  // namespace corvanta
