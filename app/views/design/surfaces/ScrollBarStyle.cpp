#include "app/views/design/surfaces/ScrollBarStyle.h"

#include "app/views/design/tokens/CVColors.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>

namespace corvanta {

ScrollBarStyle::ScrollBarStyle(const QString& baseStyle) : QProxyStyle(baseStyle) {}

void ScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                        const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || bar == nullptr) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    QStyleOptionSlider arrows = *bar;
    arrows.subControls &= ~(SC_ScrollBarGroove | SC_ScrollBarSlider | SC_ScrollBarAddPage | SC_ScrollBarSubPage);
    QProxyStyle::drawComplexControl(control, &arrows, painter, widget);

    const Appearance appearance = appearanceFor(bar->palette);
    painter->fillRect(subControlRect(control, bar, SC_ScrollBarGroove, widget), CV::scrollGroove().resolved(appearance));
    if (!(bar->subControls & SC_ScrollBarSlider) || bar->minimum == bar->maximum) return;
    // A capsule inset from the track's edges.
    const QRectF handle = QRectF(subControlRect(control, bar, SC_ScrollBarSlider, widget)).adjusted(2, 2, -2, -2);
    const qreal radius = std::min(handle.width(), handle.height()) / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(CV::scrollHandle().resolved(appearance));
    painter->drawRoundedRect(handle, radius, radius);
    painter->restore();
}

void ScrollBarStyle::useForApplication() {
    if (qobject_cast<ScrollBarStyle*>(QApplication::style()) != nullptr) return;
    QApplication::setStyle(new ScrollBarStyle(QApplication::style()->name()));
}

}  // namespace corvanta
