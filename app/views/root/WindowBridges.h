#pragma once

#include <QObject>

class QSplitter;
class QWidget;

namespace corvanta {

// Makes the main window a single untitled window: no tabbed docks and an empty title, so the
// toolbar's wordmark stands in for it. Idempotent.
void disableWindowTabbing(QWidget* window);

// Keeps the sidebar (the splitter's first pane) at the width it opened with. A resize of the
// splitter puts it back when it is off by more than half a pixel; only a drag of the handle by the
// user sets a new width to keep.
class SidebarWidthKeeper : public QObject {
    Q_OBJECT
public:
    SidebarWidthKeeper(QSplitter* split, int heldWidth);

    int heldWidth() const { return heldWidth_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reassert();

    QSplitter* split_;
    int heldWidth_;
    bool reasserting_ = false;
};

// Whether a sidebar that is `width` wide needs to be put back to `held`.
bool sidebarWidthNeedsReassert(double width, double held);

}  // namespace corvanta
