/*
 * Shows one bundle's icon by asking the shared loader from the paint event. The first request
 * returns a null image and draws the tile; the loader's later signal schedules a repaint, which
 * then finds the icon in the cache.
 */
#include "app/views/icons/BundleIconView.h"

#include "app/views/icons/AppIconLoader.h"
#include "app/views/icons/AppIconPainting.h"

#include <QPainter>

namespace corvanta {

BundleIconView::BundleIconView(AppIconLoader& icons, int side, QString bundlePath, QWidget* parent)
    : QWidget(parent), icons_(icons), bundlePath_(std::move(bundlePath)) {
    setFixedSize(side, side);
    setAccessibleName(QString());
    // The loader announces every bundle to all its listeners, so each view compares the path. It
    // compares with the current one, so a late icon for a bundle replaced through setBundle causes
    // no repaint.
    connect(&icons_, &AppIconLoader::loaded, this, [this](const QString& loaded) {
        if (loaded == bundlePath_) update();
    });
}

void BundleIconView::setBundle(QString bundlePath) {
    if (bundlePath == bundlePath_) return;
    bundlePath_ = std::move(bundlePath);
    update();
}

void BundleIconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintAppIcon(painter, QRectF(rect()), bundlePath_.isEmpty() ? QImage() : icons_.icon(bundlePath_));
}

}  // namespace corvanta
