/*
 * Gives a square icon for an app bundle, taken from its PNG resources or else drawn as a generic
 * tile, and caches it by path. An icon is loaded on the first request only.
 */
#include "app/views/sidebar/AppIconProvider.h"

#include "app/views/detail/AppIconView.h"

#include <QDir>

namespace corvanta {

QPixmap AppIconProvider::icon(const FileURL& bundle) {
    const QString key = QString::fromStdString(bundle.path);
    if (const auto found = cache_.constFind(key); found != cache_.constEnd()) return *found;
    ++lookups_;
    QPixmap pixmap = load(bundle);
    // The generic tile is cached too, so a bundle without a usable PNG is not searched again.
    cache_.insert(key, pixmap);
    return pixmap;
}

QPixmap AppIconProvider::load(const FileURL& bundle) const {
    const QDir resources(QString::fromStdString(bundle.path) + QStringLiteral("/Contents/Resources"));
    for (const QString& name : resources.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
        const QPixmap image(resources.filePath(name));
        // Files come in name order and unreadable ones are passed over. The image is stretched to
        // a square, whatever its shape.
        if (!image.isNull()) return image.scaled(side_, side_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    AppIconView tile(side_);
    QPixmap pixmap(side_, side_);
    pixmap.fill(Qt::transparent);
    // Draws without the window background, so the transparent fill shows around the tile.
    tile.render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
    return pixmap;
}

}  // namespace corvanta
