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

    // Makes the application's style draw scroll bars this way, unless it does already.
    static void useForApplication();
};

}  // namespace corvanta
