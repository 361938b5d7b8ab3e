/*
 * Fonts are built along one path: textFont looks up the style's metrics and passes size and weight
 * to systemFont, which sets the family, and monospacedTextFont swaps the family on the finished
 * font. Sizes are set in pixels, which symbolFontFor depends on when it scales pixelSize().
 */
#include "app/views/design/text/TextStyles.h"

#include <cmath>

namespace corvanta {

TextStyleMetrics textStyleMetrics(TextStyle style) {
    // The macOS sizes of the styles, one point drawn as one pixel.
    switch (style) {
    case TextStyle::largeTitle: return {26, QFont::Normal};
    case TextStyle::title: return {22, QFont::Normal};
    case TextStyle::title2: return {17, QFont::Normal};
    case TextStyle::title3: return {15, QFont::Normal};
    case TextStyle::headline: return {13, QFont::Bold};
    case TextStyle::body: return {13, QFont::Normal};
    case TextStyle::callout: return {12, QFont::Normal};
    case TextStyle::subheadline: return {11, QFont::Normal};
    case TextStyle::footnote: return {10, QFont::Normal};
    case TextStyle::caption: return {10, QFont::Normal};
    case TextStyle::caption2: return {10, QFont::Medium};
    }
    // The switch covers every style; a value cast from outside the enum gets the body metrics.
    return {13, QFont::Normal};
}

QFont textFont(TextStyle style) {
    return textFont(style, textStyleMetrics(style).weight);
}

// Only the size comes from the table here; the style's own weight is ignored.
QFont textFont(TextStyle style, QFont::Weight weight) {
    return systemFont(textStyleMetrics(style).pixelSize, weight);
}

QFont monospacedTextFont(TextStyle style) {
    QFont font = textFont(style);
    font.setFamily(QString::fromUtf8(monospacedFontFamily));
    return font;
}

QFont systemFont(qreal pixelSize, QFont::Weight weight) {
    QFont font(QString::fromUtf8(interfaceFontFamily));
    // Halves round away from zero, so 12.5 becomes 13. The lower bound of 1 is needed because Qt
    // refuses a pixel size of zero or less.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(weight);
    return font;
}

QFont withTracking(QFont font, qreal pixels) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, pixels);
    return font;
}

}  // namespace corvanta
