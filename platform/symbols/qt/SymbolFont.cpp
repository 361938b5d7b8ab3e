/*
 * Supplies the font and the text with which a view draws a symbol as a character. The two belong
 * together, because the code points from symbolText have their intended shapes only in the family
 * that symbolFont selects.
 */
#include "platform/symbols/qt/SymbolFont.h"

#include "platform/symbols/qt/SymbolGlyphs.h"

#include <QFontDatabase>
#include <QStringList>

namespace corvanta {
namespace {

QString registeredFamily() {
    // The initializer runs once per process, so its outcome is kept until exit, including the
    // fallback name after a failed registration.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(materialIconsFontPath));
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList{};
        // Without the file, fontconfig may still know the family under its usual name.
        return families.isEmpty() ? QStringLiteral("Material Icons") : families.front();
    }();
    return family;
}

}  // namespace

QFont symbolFont(int pixelSize) {
    QFont font(registeredFamily());
    // Qt accepts only pixel sizes above zero, so zero and negative sizes become 1.
    font.setPixelSize(pixelSize > 0 ? pixelSize : 1);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QString symbolText(std::string_view symbolName) {
    const auto glyph = glyphForSymbol(symbolName);
    if (!glyph) return {};
    const char32_t codepoint = *glyph;
    return QString::fromUcs4(&codepoint, 1);
}

}  // namespace corvanta
