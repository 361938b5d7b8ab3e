#pragma once

#include <QWidget>

class QScrollArea;

namespace corvanta {

// Holds a block of a fixed width at its natural height (for that width) while that fits under a limit;
// a taller block is put in a vertical scroll view (scroll bar always shown) exactly as high as the
// limit. The box takes the height it shows and refits itself whenever the block's layout changes;
// `heightChanged` tells the owner. A control of the block that takes the keyboard is scrolled into
// view with a line of what surrounds it; the first such control scrolls back to the top. The block
// needs a layout.
class CappedHeightBox : public QWidget {
    Q_OBJECT
public:
    // `scrollName` names the scroll view while there is one.
    CappedHeightBox(QWidget* block, int width, QString scrollName, QWidget* parent = nullptr);

    void setLimit(int limit);
    int limit() const { return limit_; }
    void refit();
    bool scrolls() const { return scroll_ != nullptr; }
    int naturalHeight() const;

signals:
    void heightChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scrollIntoView(QWidget& control);
    QWidget* firstTabStop() const;

    QWidget* block_;
    int width_;
    QString scrollName_;
    int limit_;
    QScrollArea* scroll_ = nullptr;
};

}  // namespace corvanta
