/*
 * Keeps the image last set and paints it over the whole fixed square; setting another one only
 * schedules a repaint, and a null image is passed on too.
 */
#include "app/views/detail/AppIconView.h"

#include "app/views/icons/AppIconPainting.h"

#include <QPainter>

namespace corvanta {

AppIconView::AppIconView(int side, QWidget* parent) : QWidget(parent) {
    setFixedSize(side, side);
    setAccessibleName(QString());
}

void AppIconView::setIcon(QImage icon) {
    icon_ = std::move(icon);
    update();
}

void AppIconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintAppIcon(painter, QRectF(rect()), icon_);
}

}  // namespace corvanta
