#pragma once

#include <QImage>
#include <QRectF>

class QPainter;

namespace corvanta {

// An application's icon filling `bounds`: `icon` scaled smoothly, or the generic application tile
// when it is null.
void paintAppIcon(QPainter& painter, const QRectF& bounds, const QImage& icon);

}  // namespace corvanta
