/*
 * A single left-to-right scan turns the source into HTML, and the label's constructor hands that
 * to QLabel as rich text. At each position the scan tries a bold marker first, then a symbol in
 * braces, and otherwise escapes one character, so a "<" in the source cannot start a tag.
 */
#include "app/views/design/text/MarkedTextLabel.h"

#include "app/views/design/text/SymbolLabel.h"
#include "platform/symbols/qt/SymbolFont.h"

namespace corvanta {

QString markedTextHtml(const QString& text, const QFont& textFont) {
    // textFont needs a size in pixels: pixelSize() is -1 for a font sized in points, and the
    // symbol size is computed from it.
    const QFont symbols = symbolFontFor(textFont);
    const QString symbolStyle = QStringLiteral("font-family:'%1'; font-size:%2px")
                                    .arg(symbols.family().toHtmlEscaped())
                                    .arg(symbols.pixelSize());
    QString html;
    qsizetype at = 0;
    bool bold = false;
    while (at < text.size()) {
        // An opening marker counts only if another pair follows, which keeps the tags balanced. In
        // "a**b" the search from index 3 finds nothing, so both asterisks are printed.
        if (text.mid(at, 2) == QLatin1String("**") && (bold || text.indexOf(QLatin1String("**"), at + 2) >= 0)) {
            html += bold ? QLatin1String("</b>") : QLatin1String("<b>");
            bold = !bold;
            at += 2;
            continue;
        }
        if (text[at] == QLatin1Char('{')) {
            const qsizetype close = text.indexOf(QLatin1Char('}'), at + 1);
            // Without a closing brace, or when symbolText returns nothing, the brace itself is
            // printed and the scan moves on by one character.
            const QString glyph = close > at ? symbolText(text.mid(at + 1, close - at - 1).toStdString()) : QString();
            if (!glyph.isEmpty()) {
                html += QStringLiteral("<span style=\"%1\">%2</span>").arg(symbolStyle, glyph);
                at = close + 1;
                continue;
            }
        }
        html += QString(text[at]).toHtmlEscaped();
        ++at;
    }
    return html;
}

MarkedTextLabel::MarkedTextLabel(const QString& text, const QFont& font, const AppearanceColor& tint, QWidget* parent)
    : TintedLabel({}, parent), source_(text) {
    setFont(font);
    setTint(tint);
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setText(markedTextHtml(text, font));
}

}  // namespace corvanta
