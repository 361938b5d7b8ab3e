#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace corvanta {

class SettingsPopover;

// The settings popover hung under its button inside the window: a transparent layer over the whole
// host that places the popover below `anchor` (kept inside the host) with an arrow pointing at it,
// and tells the popover how much room it has. A click outside the popover and its button runs
// `close`; a click on the button leaves it open.
class SettingsPopoverLayer : public QWidget {
    Q_OBJECT
public:
    SettingsPopoverLayer(QWidget* anchor, SettingsPopover* popover, std::function<void()> close);

    SettingsPopover& popover() const { return *popover_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect anchorRect() const;
    void place();

    QPointer<QWidget> anchor_;
    SettingsPopover* popover_;
    std::function<void()> close_;
};

}  // namespace corvanta
