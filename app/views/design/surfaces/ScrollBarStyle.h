#pragma once

#include <QProxyStyle>

namespace corvanta {

// The platform's chosen style with its scroll bars' track and handle drawn in the design's colours
// (CV.scrollGroove, CV.scrollHandle), so that the handle stands out in either appearance whatever
// the style would have drawn; the arrows and every other control stay the style's own.
class ScrollBarStyle : public QProxyStyle {
    Q_OBJECT
public:
    // `baseStyle` names the style drawn through (a QStyleFactory key).
    explicit ScrollBarStyle(const QString& baseStyle);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    // The style's own icons; those of a toolbar's or menu bar's overflow button are read only when
    // first drawn. Every menu bar asks for one as it is made, at start-up, and reading it loads
    // every image-format plugin, while a window's menu bar seldom overflows.
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // Makes the application's style draw scroll bars this way, unless it does already.
    static void useForApplication();
};

}  // namespace corvanta
