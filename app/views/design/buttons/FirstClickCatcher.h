#pragma once

#include <QWidget>

#include <functional>

namespace corvanta {

// A transparent layer over a control: while the window is inactive, the first click on the control
// runs `action` at once and activates the window; while the window is active (or the catcher is
// disabled) clicks go to the control as usual. Whether an inactive window receives that first click
// at all is the window manager's choice. The catcher is a child of the control and covers it.
class FirstClickCatcher : public QWidget {
    Q_OBJECT
public:
    FirstClickCatcher(QWidget* control, std::function<void()> action);

    void setCatcherEnabled(bool enabled);
    bool isCatcherEnabled() const { return catcherEnabled_; }
    void setAction(std::function<void()> action);
    // Whether a click now would be caught rather than reach the control.
    bool catchesClicks() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void updateClickThrough();

    bool catcherEnabled_ = true;
    std::function<void()> action_;
};

}  // namespace corvanta
