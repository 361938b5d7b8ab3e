#pragma once

#include <QWidget>

namespace corvanta {

// The dashed accent outline shown while a drag of files hovers over the window. Never takes clicks.
class DropHighlight : public QWidget {
    Q_OBJECT
public:
    explicit DropHighlight(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvanta
