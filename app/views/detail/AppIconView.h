#pragma once

#include <QWidget>

namespace corvanta {

// An application's icon at a square size. Linux has no workspace icon for a macOS bundle, so every
// bundle gets the same drawn application tile; hidden from accessibility, as the icon is decoration.
class AppIconView : public QWidget {
    Q_OBJECT
public:
    explicit AppIconView(int side, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvanta
