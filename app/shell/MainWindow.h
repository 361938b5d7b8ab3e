#pragma once

#include <QMainWindow>
#include <QPointer>

namespace corvanta {

// The one main window. Its content area is a slot: the window's views are put in with
// setContentView. The slot carries the content's minimum size.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int minimumContentWidth = 980;

    explicit MainWindow(QWidget* parent = nullptr);

    // Replaces what the content slot shows; the window takes ownership of `view`.
    void setContentView(QWidget* view);
    QWidget* contentView() const { return contentView_; }
    // The content area whose height the window fit measures and bounds.
    QWidget* contentSlot() const { return slot_; }
    void setMinimumContentHeight(int height);

private:
    QWidget* slot_;
    QPointer<QWidget> contentView_;
};

}  // namespace corvanta
