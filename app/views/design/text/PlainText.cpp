/*
 * Relies on Qt's own markup test, so that escaped entities never show up in a tooltip Qt draws as
 * plain text.
 */
#include "app/views/design/text/PlainText.h"

#include <QTextDocument>

namespace corvanta {

QString plainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

}  // namespace corvanta
