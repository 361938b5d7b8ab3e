#pragma once

#include <QFont>

namespace corvanta {

// The platform's named text styles; sizes come from one table, in pixels.
enum class TextStyle { largeTitle, title, title2, title3, headline, body, callout, subheadline, footnote, caption, caption2 };

// The one font family of the interface, pinned so that screenshots are the same on every machine.
inline constexpr const char* interfaceFontFamily = "DejaVu Sans";
// Its fixed-width companion, for identifiers and commands ("the monospaced design").
inline constexpr const char* monospacedFontFamily = "DejaVu Sans Mono";

struct TextStyleMetrics {
    int pixelSize;
    QFont::Weight weight;  // the style's own weight when the caller gives none
};

TextStyleMetrics textStyleMetrics(TextStyle style);

// The font of a text style, in its own weight or the one given.
QFont textFont(TextStyle style);
QFont textFont(TextStyle style, QFont::Weight weight);
// A text style in the monospaced design.
QFont monospacedTextFont(TextStyle style);

// The "system font of size N" of the views: the interface family at N pixels (rounded).
QFont systemFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);

// Letter spacing ("tracking") in pixels added after every character.
QFont withTracking(QFont font, qreal pixels);

}  // namespace corvanta
