#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace corvanta {

// A popover inside the window: a card below its anchor, with an arrow pointing at it, over a clear
// layer that covers the window. A click outside the card or Escape dismisses it; so does the anchor
// going away. `dismiss` hides it, runs `onDismissed` and deletes it.
class AnchoredPopover : public QWidget {
    Q_OBJECT
public:
    AnchoredPopover(QWidget* anchor, QWidget* content, std::function<void()> onDismissed = {});

    QWidget* content() const { return content_; }
    // The card's rectangle, arrow excluded, in this layer's coordinates.
    QRect cardGeometry() const { return content_->geometry(); }
    void dismiss();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void place();

    QPointer<QWidget> anchor_;
    QWidget* content_;
    std::function<void()> onDismissed_;
    bool dismissed_ = false;
};

}  // namespace corvanta
