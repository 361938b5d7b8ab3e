/*
 * Measures and draws a button from its look, and does the pixel work for brightness changes and
 * shadows. Measuring and label drawing split the label into the same parts and use the same
 * metrics, so the text takes the room that was reckoned for it. A background passes through a
 * separate image only when it has a brightness change; otherwise it goes straight to the painter.
 * The blur behind shadows works on opacity alone and adds the colour at the end.
 */
#include "app/views/design/buttons/ButtonPainting.h"

#include "app/views/design/text/SymbolLabel.h"
#include "app/views/design/tokens/CVColors.h"
#include "platform/symbols/qt/SymbolFont.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvanta {
namespace {

constexpr qreal symbolTitleSpacing = 4;

QPainterPath roundedRect(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A pen is centred on its path, so the path moves inwards by half the width and the corner radius
// shrinks with it: width 1.5 at radius 6 strokes a path inset by 0.75 with radius 5.25. The radius
// stops at zero when the border is thicker than the corner allows.
void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, const ButtonBorder& border) {
    const qreal inset = border.width / 2;
    painter.setPen(QPen(border.color, border.width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedRect(rect.adjusted(inset, inset, -inset, -inset), std::max<qreal>(0, radius - inset)));
}

void paintFill(QPainter& painter, const QRectF& rect, const ButtonLook& look) {
    const QPainterPath shape = roundedRect(rect, look.cornerRadius);
    painter.setPen(Qt::NoPen);
    if (const auto* flat = std::get_if<QColor>(&look.fill)) {
        if (flat->alpha() > 0) painter.fillPath(shape, *flat);
    } else {
        const auto& gradient = std::get<GradientFill>(look.fill);
        QLinearGradient stops(rect.topLeft(), rect.bottomLeft());
        stops.setColorAt(0, gradient.top);
        stops.setColorAt(0.5, gradient.middle);
        stops.setColorAt(1, gradient.bottom);
        painter.fillPath(shape, stops);
        if (gradient.whiteGlossOpacity > 0) {
            // The gloss gradient ends at the vertical centre. Beyond its last stop a gradient goes
            // on with that stop's colour, here clear, so filling the whole shape leaves the lower
            // half unchanged.
            QLinearGradient gloss(rect.topLeft(), QPointF(rect.left(), rect.center().y()));
            gloss.setColorAt(0, QColor::fromRgbF(1, 1, 1, float(gradient.whiteGlossOpacity)));
            gloss.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
            painter.fillPath(shape, gloss);
        }
    }
    // The thin border is stroked after the fill and within the same call, so a brightness change
    // applied to the result reaches both.
    if (look.fillBorder) strokeInside(painter, rect, look.cornerRadius, *look.fillBorder);
}

struct LabelParts {
    QString symbol;
    QString title;
};

LabelParts partsOf(const ButtonLabel& label) {
    LabelParts parts{symbolText(label.systemImage), label.iconOnly ? QString() : label.title};
    // An icon-only label whose symbol is unknown still shows its title rather than nothing.
    if (parts.symbol.isEmpty() && parts.title.isEmpty()) parts.title = label.title;
    return parts;
}

// Height starts from the title font even when there is no title, so an empty label still has one
// line of height and zero width. A symbol 14 wide with a title 40 wide gives 14 + 4 + 40 = 58; the
// spacing counts only when both are present.
QSizeF labelSize(const QFont& font, const LabelParts& parts) {
    QSizeF size(0, QFontMetricsF(font).height());
    if (!parts.symbol.isEmpty()) {
        const QFontMetricsF symbolMetrics(symbolFontFor(font));
        size.rwidth() += symbolMetrics.horizontalAdvance(parts.symbol);
        size.rheight() = std::max(size.height(), symbolMetrics.height());
    }
    if (!parts.title.isEmpty()) {
        if (!parts.symbol.isEmpty()) size.rwidth() += symbolTitleSpacing;
        size.rwidth() += QFontMetricsF(font).horizontalAdvance(parts.title);
    }
    return size;
}

}  // namespace

QSizeF buttonSize(const ButtonLook& look, const ButtonLabel& label) {
    // With a fixed frame neither the label nor the padding affects the size, so a longer label
    // does not widen the button.
    if (look.frame) return *look.frame;
    const QSizeF inner = labelSize(look.font, partsOf(label));
    // Rounded up so that a fractional text width is not cut off: 61.2 with a padding of 16 gives
    // 93.2, hence 94.
    return {std::ceil(inner.width() + 2 * look.horizontalPadding), std::ceil(inner.height() + 2 * look.verticalPadding)};
}

void paintButtonBackground(QPainter& painter, const QRectF& rect, const ButtonLook& look) {
    if (look.brightness == 0) {
        paintFill(painter, rect, look);
    } else {
        // The brightness change covers the fill and its thin border only, so they are drawn apart first.
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        // The layer is sized in device pixels to stay sharp on dense screens: 48 by 30 at ratio 2
        // becomes 96 by 60. The minimum of one pixel matters for an empty rectangle, as a painter
        // cannot draw on a null image.
        QImage layer((rect.size() * ratio).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(ratio);
        layer.fill(Qt::transparent);
        {
            // This scope ends the layer's painter before the pixels are changed directly below.
            QPainter layerPainter(&layer);
            layerPainter.setRenderHint(QPainter::Antialiasing);
            // The layer has its own origin, so the fill is drawn at (0, 0) and moved to the
            // rectangle's corner when the layer is copied.
            paintFill(layerPainter, QRectF(QPointF(0, 0), rect.size()), look);
        }
        applyBrightness(layer, look.brightness);
        painter.drawImage(rect.topLeft(), layer);
    }
    if (look.border) strokeInside(painter, rect, look.cornerRadius, *look.border);
}

void paintButtonLabel(QPainter& painter, const QRectF& rect, const ButtonLook& look, const ButtonLabel& label) {
    const LabelParts parts = partsOf(label);
    const QSizeF size = labelSize(look.font, parts);
    // Symbol, spacing and title are centred as one block; x then moves from left to right through
    // them.
    qreal x = rect.center().x() - size.width() / 2;
    painter.setPen(look.labelColor);
    if (!parts.symbol.isEmpty()) {
        const QFont font = symbolFontFor(look.font);
        // This must be the same measurement as in labelSize(), or the title would start away from
        // the place reserved for it.
        const qreal width = QFontMetricsF(font).horizontalAdvance(parts.symbol);
        painter.setFont(font);
        painter.drawText(QRectF(x, rect.top(), width, rect.height()), Qt::AlignCenter, parts.symbol);
        x += width + symbolTitleSpacing;
    }
    if (!parts.title.isEmpty()) {
        painter.setFont(look.font);
        painter.drawText(QRectF(x, rect.top(), rect.right() - x, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         parts.title);
    }
}

void applyBrightness(QImage& image, qreal amount) {
    if (amount == 0) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            const int change = int(std::lround(amount * alpha));
            // A premultiplied channel may not exceed its alpha, so the upper limit is alpha rather
            // than 255.
            auto shift = [&](int channel) { return std::clamp(channel + change, 0, alpha); };
            line[x] = qRgba(shift(qRed(line[x])), shift(qGreen(line[x])), shift(qBlue(line[x])), alpha);
        }
    }
}

// The Gaussian is split into a horizontal and a vertical pass, which gives the same blur as a
// square kernel with far fewer taps per pixel. A sigma of zero or less skips both passes and
// leaves a sharp silhouette.
QImage shadowOf(const QImage& source, const QColor& color, qreal sigma) {
    const QImage input = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = input.width();
    const int height = input.height();
    std::vector<float> alpha(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(input.constScanLine(y));
        for (int x = 0; x < width; ++x) alpha[std::size_t(y) * width + x] = float(qAlpha(line[x])) / 255.f;
    }
    if (sigma > 0) {
        // The kernel is cut off at three sigma: 4.5 gives a reach of 14 and 29 weights.
        // ButtonShadowEffect::boundingRectFor() reckons its margin by the same rule, so the two
        // have to change together.
        const int reach = int(std::ceil(3 * sigma));
        std::vector<float> kernel(std::size_t(2 * reach + 1));
        float sum = 0;
        for (int i = -reach; i <= reach; ++i) sum += kernel[std::size_t(i + reach)] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
        // Weights that add up to 1 keep the inside of a large opaque area fully opaque.
        for (auto& weight : kernel) weight /= sum;
        // Each pixel sums the taps that fall inside the image in ascending order, whichever way the
        // loops run: away from the row's ends four pixels are summed side by side, and the vertical
        // pass adds whole rows, which reads memory in order.
        std::vector<float> pass(alpha.size());
        for (int y = 0; y < height; ++y) {
            const float* from = alpha.data() + std::size_t(y) * width;
            float* to = pass.data() + std::size_t(y) * width;
            const auto nearEnd = [&](int x) {
                float total = 0;
                // Taps outside the row are left out without rescaling the rest, so they count as
                // transparent and the shadow fades towards the image's edge.
                for (int i = std::max(-reach, -x); i <= std::min(reach, width - 1 - x); ++i)
                    total += kernel[std::size_t(i + reach)] * from[x + i];
                return total;
            };
            int x = 0;
            for (; x < std::min(reach, width); ++x) to[x] = nearEnd(x);
            // The bound keeps the last lane's farthest tap inside the row. With width 100 and
            // reach 14 the last block starts at 82, and its fourth pixel reads up to 85 + 14 = 99.
            for (; x + 3 < width - reach; x += 4) {
                float sums[4] = {0, 0, 0, 0};
                for (int i = -reach; i <= reach; ++i) {
                    const float weight = kernel[std::size_t(i + reach)];
                    for (int lane = 0; lane < 4; ++lane) sums[lane] += weight * from[x + lane + i];
                }
                std::copy(sums, sums + 4, to + x);
            }
            // Takes the right end and up to three inner pixels that did not fill a block of four;
            // for a row too narrow for blocks, whatever the first loop left.
            for (; x < width; ++x) to[x] = nearEnd(x);
        }
        // The vertical pass adds into this buffer, so the original opacities must be cleared
        // first; they are no longer needed once the first pass is done.
        std::fill(alpha.begin(), alpha.end(), 0.f);
        for (int y = 0; y < height; ++y) {
            float* to = alpha.data() + std::size_t(y) * width;
            for (int i = std::max(-reach, -y); i <= std::min(reach, height - 1 - y); ++i) {
                const float weight = kernel[std::size_t(i + reach)];
                const float* from = pass.data() + std::size_t(y + i) * width;
                for (int x = 0; x < width; ++x) to[x] += weight * from[x];
            }
        }
    }
    QImage shadow(width, height, QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(source.devicePixelRatio());
    // Rounds half away from zero, as std::lround does: adding a half to a float that is not negative
    // is exact in double, so truncating rounds it.
    const auto rounded = [](float value) { return int(double(value) + 0.5); };
    const float opacity = float(color.alphaF());
    const int red = color.red();
    const int green = color.green();
    const int blue = color.blue();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Rounding in the float sums can carry a value slightly past 1, which would overflow a
            // channel after scaling.
            const float a = std::clamp(alpha[std::size_t(y) * width + x], 0.f, 1.f) * opacity;
            // Colours are multiplied by the opacity because the image is premultiplied: red 255 at
            // opacity 0.5 is stored as 128.
            line[x] = qRgba(rounded(red * a), rounded(green * a), rounded(blue * a), rounded(255 * a));
        }
    }
    return shadow;
}

void paintFocusRing(QPainter& painter, const QRectF& bounds, qreal radius, Appearance appearance) {
    // A disabled or faded look may have lowered the painter's opacity; the ring is drawn at full
    // strength regardless. The opacity, pen and brush set here stay on the painter afterwards.
    painter.setOpacity(1);
    painter.setBrush(Qt::NoBrush);
    const auto ring = [&](qreal inset, qreal width, const QColor& color) {
        const qreal middle = inset + width / 2;
        const qreal corner = std::max<qreal>(0, radius - middle);
        painter.setPen(QPen(color, width));
        painter.drawRoundedRect(bounds.adjusted(middle, middle, -middle, -middle), corner, corner);
    };
    ring(0, 2, CV::accent());
    ring(2, 1, CV::canvas().resolved(appearance));
}

}  // namespace corvanta
