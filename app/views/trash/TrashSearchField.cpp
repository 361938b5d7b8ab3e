/*
 * Fills the row, line edit and clear button that SearchField provides with the Trash manager's
 * sizes, names and texts, hands the edit callback on to that base class, and paints the capsule
 * behind them itself.
 */
#include "app/views/trash/TrashSearchField.h"

#include "app/views/design/buttons/SymbolButton.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"
#include "app/views/trash/LeftoversText.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace corvanta {

TrashSearchField::TrashSearchField(std::function<void(const QString&)> onEdited, QWidget* parent)
    : SearchField(textFont(TextStyle::caption), textFont(TextStyle::caption), std::move(onEdited), parent) {
    setObjectName(QStringLiteral("trash.searchBox"));
    row()->setContentsMargins(8, 4, 8, 4);
    row()->setSpacing(4);

    field()->setObjectName(QStringLiteral("trash.search"));
    field()->setPlaceholderText(QString::fromUtf8(LeftoversText::searchPlaceholder));
    field()->setAccessibleName(QString::fromUtf8(LeftoversText::searchAccessibleName));
    // With the row's margins of 4 above and below, 14 makes the content at least 22 high.
    field()->setFixedSize(120, 14);

    clearButton()->setObjectName(QStringLiteral("trash.search.clear"));
    clearButton()->setToolTip(QString::fromUtf8(LeftoversText::clearSearchHelp));
    clearButton()->setAccessibleName(QString::fromUtf8(LeftoversText::clearSearchHelp));
}

void TrashSearchField::paintEvent(QPaintEvent*) {
    // Resolved at every paint, so a palette that has changed since is followed without stored
    // colours.
    const QColor secondary = SystemColors::secondaryLabel().resolved(appearanceFor(palette()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    // A pen of width 1 reaches half a unit to each side of its path. At a height of 22 the path
    // runs from 0.5 to 21.5, so the stroke fills 0 to 22 without being clipped; the radius is then
    // 10.5.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, withOpacity(secondary, 0.1));
    painter.strokePath(capsule, QPen(withOpacity(secondary, 0.2), 1));
}

}  // namespace corvanta
