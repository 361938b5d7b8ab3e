#include "app/shell/MainWindowFrame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "app/shell/MainWindowFit.h"

namespace corvanta {
namespace {

QScreen* screenOf(const QWidget* window) {
    QScreen* screen = window->screen();
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

// The window manager's title bar and borders as the window system reports them now (a widget keeps
// the first answer until the window moves); none until the window manager has framed the window.
QMargins frameMarginsOf(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return handle != nullptr ? handle->frameMargins() : QMargins();
}

QRect outerFrameOf(const QWidget* window) { return window->geometry().marginsAdded(frameMarginsOf(window)); }

// Sets the outer frame; Qt places a top-level window by its frame but sizes it by its client area.
void setFrame(QWidget* window, const QRect& frame) { window->setGeometry(frame.marginsRemoved(frameMarginsOf(window))); }

void keepInsideVisibleArea(QWidget* window, const QRect& visibleArea, Qt::Orientations directions = Qt::Vertical) {
    if (const auto cut = MainWindowFit::cutToVisibleArea(outerFrameOf(window), visibleArea, directions))
        setFrame(window, *cut);
}

std::vector<QRect> visibleAreas() {
    std::vector<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) areas.push_back(screen->availableGeometry());
    return areas;
}

}  // namespace

WindowFit::WindowFit() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    minContentHeight_ = screen != nullptr
                            ? MainWindowFit::minContentHeight(screen->availableGeometry().height(), 0)
                            : MainWindowFit::highestContentHeight;
}

void WindowFit::setMinContentHeight(int height) {
    if (height == minContentHeight_) return;
    minContentHeight_ = height;
    emit minContentHeightChanged(height);
}

MainWindowFrame::MainWindowFrame(UserDefaults& defaults, WindowFit& fit) : defaults_(defaults), fit_(fit) {
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(saveDelay);
    connect(&saveTimer_, &QTimer::timeout, this, [this] { savePending(); });
    framedCheck_.setInterval(framedLookInterval);
    connect(&framedCheck_, &QTimer::timeout, this, [this] { lookForFrame(); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { savePending(); });
}

MainWindowFrame::~MainWindowFrame() { savePending(); }

void MainWindowFrame::adopt(QWidget* window, QWidget* content) {
    if (isTracking() || window == nullptr) return;
    content_ = content;
    track(window);
}

void MainWindowFrame::track(QWidget* window) {
    if (const auto saved = defaults_.stringForKey(defaultsKey)) {
        if (const auto frame = MainWindowFit::frameFromDescriptor(*saved)) {
            // Saved on a display that is gone, smaller or arranged otherwise now.
            // The window's own geometry, without the title bar: how tall the window manager's frame is (or
            // whether it is known yet) never changes the size. A frame an earlier version saved with its
            // title bar is read the same way, once a title bar taller.
            window->setGeometry(MainWindowFit::restoredFrame(*frame, visibleAreas()));
        }
    }
    fitOuterFrame(window);
    // A window manager frames the window after it is shown, some time later: the restored frame is fitted
    // again once its title bar and borders are known.
    framedLooks_ = 0;
    if (frameMarginsOf(window).isNull() && !window->windowFlags().testFlag(Qt::FramelessWindowHint)) framedCheck_.start();
    save(window);
    tracked_ = window;
    refit(window);

    window->installEventFilter(this);
    auto refitTracked = [this] {
        if (tracked_) refit(tracked_);
    };
    if (QWindow* handle = window->windowHandle())
        connections_.push_back(connect(handle, &QWindow::screenChanged, this, refitTracked));
    for (QScreen* screen : QGuiApplication::screens())
        connections_.push_back(connect(screen, &QScreen::availableGeometryChanged, this, refitTracked));
    connections_.push_back(connect(qApp, &QGuiApplication::screenAdded, this, refitTracked));
    connections_.push_back(connect(qApp, &QGuiApplication::screenRemoved, this, refitTracked));
    connections_.push_back(connect(window, &QObject::destroyed, this, [this] { stopKeeping(); }));
}

bool MainWindowFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched != tracked_) return false;
    auto* window = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Move:
        saveSoon(window);
        break;
    case QEvent::Resize:
        saveSoon(window);
        refit(window);
        break;
    case QEvent::Close:
        stopKeeping();
        break;
    default:
        break;
    }
    return false;
}

// The title bar and borders fit too, and the whole frame is on screen.
void MainWindowFrame::fitOuterFrame(QWidget* window) {
    const QScreen* screen = screenOf(window);
    if (screen == nullptr || window->isFullScreen()) return;
    keepInsideVisibleArea(window, screen->availableGeometry(), Qt::Horizontal | Qt::Vertical);
    if (const auto moved = MainWindowFit::movedWhollyOnScreen(outerFrameOf(window), visibleAreas())) setFrame(window, *moved);
}

void MainWindowFrame::lookForFrame() {
    if (!tracked_ || ++framedLooks_ >= framedLookAttempts) framedCheck_.stop();
    if (!tracked_ || frameMarginsOf(tracked_).isNull()) return;
    framedCheck_.stop();
    fitOuterFrame(tracked_);
}

void MainWindowFrame::refit(QWidget* window) {
    if (window->isFullScreen()) return;
    const QScreen* screen = screenOf(window);
    if (screen == nullptr) return;
    const QRect visibleArea = screen->availableGeometry();
    const int contentHeight = content_ ? content_->height() : window->height();
    const int chrome = outerFrameOf(window).height() - contentHeight;
    fit_.setMinContentHeight(MainWindowFit::minContentHeight(visibleArea.height(), chrome));

    QTimer::singleShot(0, window, [window, visibleArea] {
        if (!window->isFullScreen()) keepInsideVisibleArea(window, visibleArea);
    });
}

void MainWindowFrame::save(QWidget* window) {
    saveSoon(window);
    savePending();
}

// A drag sends a move for every step; only where it comes to rest is written.
void MainWindowFrame::saveSoon(QWidget* window) {
    if (window->isFullScreen()) return;
    const QScreen* screen = screenOf(window);
    const QRect visibleArea = screen != nullptr ? screen->availableGeometry() : QRect();
    pendingFrame_ = MainWindowFit::descriptor(window->geometry(), visibleArea);
    saveTimer_.start();
}

void MainWindowFrame::savePending() {
    saveTimer_.stop();
    if (auto frame = std::exchange(pendingFrame_, std::nullopt)) defaults_.set(defaultsKey, PlistValue(std::move(*frame)));
}

void MainWindowFrame::stopKeeping() {
    framedCheck_.stop();
    savePending();
    if (tracked_) tracked_->removeEventFilter(this);
    for (const auto& connection : connections_) disconnect(connection);
    connections_.clear();
    tracked_ = nullptr;
}

}  // namespace corvanta
