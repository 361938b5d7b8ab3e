#include "app/views/design/text/SymbolLabel.h"

#include "platform/symbols/qt/SymbolFont.h"

#include <cmath>

namespace corvanta {

QFont symbolFontFor(const QFont& textFont) {
    // Material glyphs fill less of their square than text fills its line; a quarter larger evens that.
    return symbolFont(int(std::lround(textFont.pixelSize() * 1.25)));
}

SymbolLabel::SymbolLabel(std::string_view symbolName, const QFont& textFont, QWidget* parent)
    : TintedLabel(symbolText(symbolName), parent), symbolName_(symbolName) {
    setFont(symbolFontFor(textFont));
    setAlignment(Qt::AlignCenter);
}

}  // namespace corvanta
