/*
 * Writes a widget tree as text by walking it depth first, parent before children, siblings in Qt's
 * child order. Each call adds one line to a shared string and then recurses one level deeper. The
 * filters apply to children only, so the root is printed even when it is hidden or is a window
 * itself.
 */
#include "tests/app/kit/UiDump.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>

namespace corvanta {
namespace {

// The first source that fits wins: the `sourceText` property, then the known widget types, then a
// plain `text` property. A widget with none of these gives an empty string.
QString shownText(const QWidget& widget) {
    // A label of marked-up text shows its source rather than the markup it was turned into.
    if (const QVariant source = widget.property("sourceText"); source.isValid()) return source.toString();
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) return button->text();
    if (const auto* field = qobject_cast<const QLineEdit*>(&widget)) return field->text();
    const QVariant text = widget.property("text");
    return text.canConvert<QString>() ? text.toString() : QString();
}

// Symbol glyphs live in the private-use area; their names say more than the characters.
bool onlyGlyphs(const QString& text) {
    // True for an empty string as well, so the caller tests for emptiness separately.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_PrivateUse; });
}

// Backslashes are doubled first; done later, the ones added before quotes would be doubled too.
// Line breaks become \n, which keeps each widget on one line.
QString quoted(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    escaped.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

void dump(const QWidget& widget, int depth, QString& out) {
    QString line = QString(depth * 2, QLatin1Char(' ')) + QString::fromLatin1(widget.metaObject()->className());
    if (!widget.objectName().isEmpty()) line += QLatin1String(" #") + widget.objectName();
    const QString text = shownText(widget);
    if (!text.isEmpty() && !onlyGlyphs(text)) line += QLatin1Char(' ') + quoted(text);
    const QString symbol = widget.property("symbolName").toString();
    if (!symbol.isEmpty()) line += QLatin1String(" symbol=") + symbol;
    if (!widget.toolTip().isEmpty()) line += QLatin1String(" tooltip=") + quoted(widget.toolTip());
    if (!widget.isEnabled()) line += QLatin1String(" disabled");
    out += line + QLatin1Char('\n');
    for (const QObject* child : widget.children()) {
        const auto* childWidget = qobject_cast<const QWidget*>(child);
        // `isVisibleTo` asks whether the child would show if its parent did, so a tree that was
        // never put on screen can still be dumped.
        if (childWidget == nullptr || childWidget->isWindow() || !childWidget->isVisibleTo(&widget)) continue;
        dump(*childWidget, depth + 1, out);
    }
}

}  // namespace

QString uiDump(const QWidget& root) {
    QString out;
    dump(root, 0, out);
    return out;
}

}  // namespace corvanta
