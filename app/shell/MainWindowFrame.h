#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/UserDefaults.h"

namespace corvanta {

// The minimum content height that fits the screen, which the window content follows.
class WindowFit : public QObject {
    Q_OBJECT
public:
    // Starts from the primary screen's visible height with the assumed chrome; 640 without a screen.
    WindowFit();
    int minContentHeight() const { return minContentHeight_; }
    // Publishes a changed value; an unchanged one is not announced again.
    void setMinContentHeight(int height);

signals:
    void minContentHeightChanged(int height);

private:
    int minContentHeight_;
};

// Keeps the main window in place of the platform's window restoration: restores its saved frame, the
// window's own geometry without the window manager's title bar and borders (moved onto the nearest
// screen when it lies mostly off them, cut to fit its screen, and moved wholly onto it), with its outer
// frame, once the window manager has drawn it, wholly on screen too (moved, resized only where larger
// than the screen); keeps its outer frame no taller than its screen's visible area, saves the frame
// once moving and resizing have settled for saveDelay, and at quit (never in full screen), and refits
// the content's minimum height. One window at a time, on the main thread.
class MainWindowFrame : public QObject {
    Q_OBJECT
public:
    static constexpr std::string_view defaultsKey = "Corvanta Main Window Frame";
    static constexpr std::chrono::milliseconds saveDelay{500};
    // How often and how many times the restored window is looked at for the window manager's frame.
    static constexpr std::chrono::milliseconds framedLookInterval{50};
    static constexpr int framedLookAttempts = 40;

    // `defaults` and `fit` outlive this object.
    MainWindowFrame(UserDefaults& defaults, WindowFit& fit);
    // Saves a frame still waiting to be saved.
    ~MainWindowFrame() override;

    // Starts keeping `window`, whose content area is `content`, unless a window is kept already.
    // Keeping ends when the window closes.
    void adopt(QWidget* window, QWidget* content);
    bool isTracking() const { return !tracked_.isNull(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void track(QWidget* window);
    void fitOuterFrame(QWidget* window);
    void lookForFrame();
    void refit(QWidget* window);
    void save(QWidget* window);
    void saveSoon(QWidget* window);
    void savePending();
    void stopKeeping();

    UserDefaults& defaults_;
    WindowFit& fit_;
    QPointer<QWidget> tracked_;
    QPointer<QWidget> content_;
    std::vector<QMetaObject::Connection> connections_;
    QTimer saveTimer_;
    QTimer framedCheck_;
    int framedLooks_ = 0;
    std::optional<std::string> pendingFrame_;  // the last frame not in full screen, not saved yet
};

}  // namespace corvanta
