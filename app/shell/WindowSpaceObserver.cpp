/*
 * Connects Qt's windows to WindowSpaceRepair. An event filter on the application turns window
 * activation and the change to the active state into the repair's two entry points. The repair
 * then looks windows up by number through the functions given to it here, and waits with Qt
 * timers. Windows are wrapped afresh for each lookup, so no list of them has to be kept up to
 * date.
 */
#include "app/shell/WindowSpaceObserver.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace corvanta {
namespace {

constexpr const char* collectionBehaviorProperty = "corvantaCollectionBehavior";

// A top-level widget as the repair sees it; Qt has no collection behaviour, so it is kept as a property.
class WidgetSpaceWindow final : public SpaceWindow {
public:
    explicit WidgetSpaceWindow(QWidget* widget) : widget_(widget) {}

    long number() const override { return static_cast<long>(widget_->winId()); }
    bool hasTitleBar() const override {
        const Qt::WindowType type = widget_->windowType();
        return (type == Qt::Window || type == Qt::Dialog) && !widget_->windowFlags().testFlag(Qt::FramelessWindowHint);
    }
    bool isVisible() const override { return widget_->isVisible(); }
    bool isMiniaturized() const override { return widget_->isMinimized(); }
    // A widget whose property was never set gives 0, that is, no bits.
    unsigned collectionBehavior() const override { return widget_->property(collectionBehaviorProperty).toUInt(); }
    void setCollectionBehavior(unsigned behavior) override {
        widget_->setProperty(collectionBehaviorProperty, behavior);
    }
    void makeKeyAndOrderFront() override {
        widget_->raise();
        widget_->activateWindow();
    }

private:
    // Becomes null when the widget is destroyed, so it does not dangle; the methods above do not
    // test it, so a wrapper is meant for use right after the lookup.
    QPointer<QWidget> widget_;
};

std::vector<std::shared_ptr<SpaceWindow>> applicationWindows() {
    std::vector<std::shared_ptr<SpaceWindow>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // winId would create a native window for a widget that has none; widgets not yet created
        // are left out so that asking for numbers has no such effect.
        if (widget->testAttribute(Qt::WA_WState_Created)) windows.push_back(std::make_shared<WidgetSpaceWindow>(widget));
    }
    return windows;
}

std::shared_ptr<SpaceWindow> windowNumbered(long number) {
    for (auto& window : applicationWindows()) {
        if (window->number() == number) return window;
    }
    return nullptr;
}

}  // namespace

WindowSpaceObserver::WindowSpaceObserver(const WindowServer& windowServer, Logger& logger)
    : repair_({windowServer, windowNumbered, applicationWindows,
               [this](std::chrono::milliseconds delay, std::function<void()> work) {
                   // With this object as the timer's context, work still waiting is dropped when
                   // the observer is destroyed.
                   QTimer::singleShot(delay, this, std::move(work));
               },
               logger}) {}

void WindowSpaceObserver::start() {
    if (started_) return;
    started_ = true;
    // A filter on the application sees the events of all its objects, hence the checks on type and
    // receiver in eventFilter.
    qApp->installEventFilter(this);
}

bool WindowSpaceObserver::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow()) repair_.windowBecameKeyOrMain(WidgetSpaceWindow(widget));
    } else if (event->type() == QEvent::ApplicationStateChange && watched == qApp &&
               QGuiApplication::applicationState() == Qt::ApplicationActive) {
        repair_.applicationBecameActive();
    }
    // False lets the event travel on to its receiver; the filter just watches.
    return false;
}

}  // namespace corvanta
