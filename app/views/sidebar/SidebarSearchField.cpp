/*
 * Sets up the shared SearchField for the sidebar and paints the rounded box behind it. The layout
 * margins and the painted box are two views of the same geometry: the margins contain the box's
 * outer distance plus its inner padding, so a change to one needs the other.
 */
#include "app/views/sidebar/SidebarSearchField.h"

#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/buttons/SymbolButton.h"
#include "app/views/design/text/TextStyles.h"
#include "app/views/sidebar/SidebarItem.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace corvanta {

SidebarSearchField::SidebarSearchField(std::function<void(const QString&)> onEdited, QWidget* parent)
    : SearchField(systemFont(12), systemFont(13), std::move(onEdited), parent) {
    setObjectName(QStringLiteral("sidebar.searchBox"));
    // Inner padding 8/5 inside a box that stands 10 from the sides, 10 from the top and 6 from the bottom.
    row()->setContentsMargins(10 + 8, 10 + 5, 10 + 8, 6 + 5);
    row()->setSpacing(6);
    // The text field takes the spare width, and the symbols beside it keep their size.
    row()->setStretchFactor(field(), 1);

    field()->setObjectName(QStringLiteral("sidebar.search"));
    field()->setPlaceholderText(QString::fromUtf8(SidebarText::searchPlaceholder));
    field()->setAccessibleName(QString::fromUtf8(SidebarText::searchAccessibleName));
    field()->setFixedHeight(16);

    clearButton()->setObjectName(QStringLiteral("sidebar.search.clear"));
    clearButton()->setToolTip(QString::fromUtf8(SidebarText::clearSearchHelp));
    // A widget without a cursor of its own shows its parent's, so the arrow is set explicitly.
    clearButton()->setCursor(Qt::ArrowCursor);
}

void SidebarSearchField::setText(const QString& text) {
    // QLineEdit::setText moves the caret to the end. SidebarView writes the text back on every
    // refresh, so without this test typing in the middle of a word would lose its place.
    if (field()->text() != text) field()->setText(text);
}

void SidebarSearchField::paintEvent(QPaintEvent*) {
    const Appearance appearance = appearanceFor(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The extra half pixel centres the 1 wide outline on whole pixels, which keeps its straight
    // edges crisp.
    box.addRoundedRect(QRectF(rect()).adjusted(10.5, 10.5, -10.5, -6.5), 7, 7);
    painter.fillPath(box, CV::surfaceRaised().resolved(appearance));
    painter.strokePath(box, QPen(CV::hairline().resolved(appearance), 1));
}

}  // namespace corvanta
