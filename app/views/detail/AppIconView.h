#pragma once

#include <QImage>
#include <QWidget>

namespace corvanta {

// An application's icon at a square size: its own picture once set, else the generic application
// tile. Hidden from accessibility, as the icon is decoration.
class AppIconView : public QWidget {
    Q_OBJECT
public:
    explicit AppIconView(int side, QWidget* parent = nullptr);

    void setIcon(QImage icon);
    const QImage& icon() const { return icon_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage icon_;
};

}  // namespace corvanta
