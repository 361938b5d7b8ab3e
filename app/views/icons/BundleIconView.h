#pragma once

#include <QString>
#include <QWidget>

namespace corvanta {

class AppIconLoader;

// An application's icon at a square size, taken from the shared loader. The icon is asked for when
// the view is painted, so rows out of sight load nothing; until it arrives, and for a bundle without
// one, the generic tile shows. Hidden from accessibility, as the icon is decoration.
class BundleIconView : public QWidget {
    Q_OBJECT
public:
    BundleIconView(AppIconLoader& icons, int side, QString bundlePath = {}, QWidget* parent = nullptr);

    // An empty path shows the tile.
    void setBundle(QString bundlePath);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppIconLoader& icons_;
    QString bundlePath_;
};

}  // namespace corvanta
