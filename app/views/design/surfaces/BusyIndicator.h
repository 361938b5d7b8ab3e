#pragma once

#include <QTimer>
#include <QWidget>

namespace corvanta {

// The small indeterminate progress indicator. It turns only on a real display; offscreen renders
// (tests, the gallery) draw it still so that screenshots are stable.
class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer turn_;
    int step_ = 0;
};

}  // namespace corvanta
