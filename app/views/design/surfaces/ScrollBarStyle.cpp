/*
 * Wraps a named base style and takes over two things: the painting of scroll bars and the moment
 * when toolbar extension icons are loaded. For a scroll bar the base style draws first, reduced to
 * what is left without track and handle, and the design's track and handle are painted after it.
 * The icons are handed out as an engine that remembers the style and asks it on first use. Other
 * controls and icons go straight to the base style.
 */
#include "app/views/design/surfaces/ScrollBarStyle.h"

#include "app/views/design/tokens/CVColors.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionSlider>

#include <algorithm>

namespace corvanta {
namespace {

// A style's standard icon, asked of the style when it is first drawn or measured.
class DeferredStandardIcon : public QIconEngine {
public:
    DeferredStandardIcon(const QStyle* style, QStyle::StandardPixmap which) : style_(style), which_(which) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    // Even this question reads the icon, since only the style can tell whether it has one.
    bool isNull() override { return icon().isNull(); }
    QIconEngine* clone() const override { return new DeferredStandardIcon(*this); }

private:
    // The style it came from, or the application's if that one has been replaced since.
    const QIcon& icon() {
        // The flag, not the icon, records the reading, so a style that answers with a null icon is
        // not asked again.
        if (!read_) icon_ = (style_ ? style_.data() : QApplication::style())->standardIcon(which_);
        read_ = true;
        return icon_;
    }

    // Becomes null when the style is destroyed, which can happen while icons made from it are
    // still in use.
    QPointer<const QStyle> style_;
    QStyle::StandardPixmap which_;
    bool read_ = false;
    QIcon icon_;
};

}  // namespace

ScrollBarStyle::ScrollBarStyle(const QString& baseStyle) : QProxyStyle(baseStyle) {}

QIcon ScrollBarStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton)
        return QIcon(new DeferredStandardIcon(baseStyle(), icon));
    return QProxyStyle::standardIcon(icon, option, widget);
}

void ScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                        const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || bar == nullptr) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The option is const, so a copy loses the track, handle and page areas before the base style
    // sees it.
    QStyleOptionSlider arrows = *bar;
    arrows.subControls &= ~(SC_ScrollBarGroove | SC_ScrollBarSlider | SC_ScrollBarAddPage | SC_ScrollBarSubPage);
    QProxyStyle::drawComplexControl(control, &arrows, painter, widget);

    const Appearance appearance = appearanceFor(bar->palette);
    painter->fillRect(subControlRect(control, bar, SC_ScrollBarGroove, widget), CV::scrollGroove().resolved(appearance));
    // With minimum equal to maximum there is nothing to scroll, and the track stays empty.
    if (!(bar->subControls & SC_ScrollBarSlider) || bar->minimum == bar->maximum) return;
    // A capsule inset from the track's edges.
    const QRectF handle = QRectF(subControlRect(control, bar, SC_ScrollBarSlider, widget)).adjusted(2, 2, -2, -2);
    // Half the shorter side rounds the ends fully: a slider of 12 by 64 leaves a handle of 8 by 60
    // with radius 4.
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
    // Built from the name, not the pointer, so the proxy gets a base instance of its own and does
    // not depend on the style that setStyle replaces.
    QApplication::setStyle(new ScrollBarStyle(QApplication::style()->name()));
}

}  // namespace corvanta
