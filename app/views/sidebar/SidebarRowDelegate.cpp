/*
 * Measures and paints sidebar rows straight from model roles, without a widget for each.
 * contentHeight is the common base: sizeHint adds padding to it, and contentRect places a box of
 * that height inside the row, so measured and painted sizes agree. The last row is taller than its
 * content needs, and rowBody cuts that extra space off before the highlight is drawn. paint then
 * takes the name's place from nameRect and sets the other parts around it. The highlight follows
 * the model's SelectedRole, not the view's own selection state.
 */
#include "app/views/sidebar/SidebarRowDelegate.h"

#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/surfaces/SelectionBar.h"
#include "app/views/design/text/SymbolLabel.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"
#include "app/views/icons/AppIconLoader.h"
#include "app/views/icons/AppIconPainting.h"
#include "app/views/sidebar/SidebarListModel.h"
#include "platform/symbols/qt/SymbolFont.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace corvanta {
namespace {

using RowKind = SidebarListModel::RowKind;

constexpr int leadingPadding = 14;
constexpr int trailingPadding = 12;
constexpr int verticalPadding = 5;
constexpr int spacing = 12;
constexpr int toolTileSide = 26;
constexpr int iconSide = 28;
constexpr int textSpacing = 1;
// In QMargins order: left, top, right, bottom. Headers use these instead of the paddings above, so
// a row 240 wide leaves 212 for header text.
constexpr QMargins headerMargins(16, 10, 12, 4);

QFont headerFont() { return textFont(TextStyle::subheadline, QFont::DemiBold); }
QFont nameFont() { return textFont(TextStyle::body); }
QFont versionFont() { return textFont(TextStyle::caption); }
QFont toolSymbolFont() { return symbolFontFor(systemFont(13, QFont::DemiBold)); }

// As tall as a label of one line in `font`.
int lineHeight(const QFont& font) { return int(std::ceil(QFontMetricsF(font).height())); }

// A missing value converts to 0, which is RowKind::header, so a model without KindRole would have
// its rows drawn as headers.
RowKind kindOf(const QModelIndex& index) {
    return RowKind(index.data(SidebarListModel::KindRole).toInt());
}

// Tests only that a value exists: a version that is an empty string still reserves its line.
bool hasVersion(const QModelIndex& index) { return index.data(SidebarListModel::VersionRole).isValid(); }

// The height of a row's content, between its vertical paddings.
int contentHeight(const QModelIndex& index) {
    switch (kindOf(index)) {
        case RowKind::header: return lineHeight(headerFont());
        case RowKind::tool: return std::max(toolTileSide, lineHeight(nameFont()));
        case RowKind::application: {
            // With a name line of 16 and a version line of 13, the texts need 16 + 1 + 13 = 30,
            // which exceeds the 28 of the icon and sets the height. Without a version they need 16
            // and the icon decides.
            const int texts = lineHeight(nameFont()) + (hasVersion(index) ? textSpacing + lineHeight(versionFont()) : 0);
            return std::max(iconSide, texts);
        }
    }
    return 0;
}

bool isLastRow(const QModelIndex& index) { return index.row() == index.model()->rowCount() - 1; }

// The row without the space below the last row.
QRect rowBody(const QRect& rowRect, const QModelIndex& index) {
    // Without this the highlight would stretch over the 8 extra pixels under the last row.
    return isLastRow(index) ? rowRect.adjusted(0, 0, 0, -SidebarRowDelegate::bottomPadding) : rowRect;
}

// Uses only the left, top and width of rowRect; the height comes from contentHeight. Cutting space
// off the bottom of the row therefore does not move the content.
QRect contentRect(const QRect& rowRect, const QModelIndex& index) {
    if (kindOf(index) == RowKind::header) {
        return QRect(rowRect.left() + headerMargins.left(), rowRect.top() + headerMargins.top(),
                     rowRect.width() - headerMargins.left() - headerMargins.right(), contentHeight(index));
    }
    return QRect(rowRect.left() + leadingPadding, rowRect.top() + verticalPadding,
                 rowRect.width() - leadingPadding - trailingPadding, contentHeight(index));
}

// Repeats the insets, radius and opacities of SidebarRow::paintEvent, so changing one alone makes
// the two highlights differ.
void paintHighlight(QPainter& painter, const QRect& rowRect) {
    const QRectF area = QRectF(rowRect).adjusted(6, 1, -6, -1);
    QPainterPath shape;
    shape.addRoundedRect(area, 8, 8);
    painter.fillPath(shape, withOpacity(CV::accent(), 0.45));
    painter.strokePath(shape, QPen(withOpacity(CV::accent(), 0.9), 1));
    paintSelectionBar(painter, QRectF(area.left(), area.top() + 6, 3, area.height() - 12));
}

void paintToolTile(QPainter& painter, const QRect& tile, const QString& symbol) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(tile), 7, 7);
    painter.fillPath(shape, withOpacity(CV::accent(), 0.12));
    painter.setFont(toolSymbolFont());
    painter.setPen(CV::accent());
    painter.drawText(tile, Qt::AlignCenter, symbolText(symbol.toStdString()));
}

void paintText(QPainter& painter, const QRect& rect, const QFont& font, const QColor& colour, const QString& text) {
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width()));
}

}  // namespace

SidebarRowDelegate::SidebarRowDelegate(AppIconLoader& icons, QObject* parent)
    : QStyledItemDelegate(parent), icons_(icons) {}

QSize SidebarRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    // Must match the offsets in contentRect: a tool row whose name line is at most 26 high gets 26
    // + 2 * 5 = 36, and 44 when it is last.
    const int padding = kindOf(index) == RowKind::header ? headerMargins.top() + headerMargins.bottom()
                                                         : 2 * verticalPadding;
    // Width 0: rows take the list's width and never widen it.
    return {0, contentHeight(index) + padding + (isLastRow(index) ? bottomPadding : 0)};
}

QRect SidebarRowDelegate::nameRect(const QRect& rowRect, const QModelIndex& index) {
    // Takes the full row or one already cut by rowBody, as paint passes it; a second cut changes
    // only the height, which contentRect ignores.
    const QRect content = contentRect(rowBody(rowRect, index), index);
    switch (kindOf(index)) {
        case RowKind::header: return content;
        // Skips the 26 tile and the 12 gap: in a row 240 wide the content is 214 and the name gets
        // 176.
        case RowKind::tool: return content.adjusted(toolTileSide + spacing, 0, 0, 0);
        case RowKind::application: {
            const QRect texts = content.adjusted(iconSide + spacing, 0, 0, 0);
            if (!hasVersion(index)) return texts;
            // Name and version are centred as one block. With lines of 14 and 11 the block is 26,
            // so in a content height of 28 the name starts 1 below the top. Without a version the
            // name keeps the full height and paintText centres it.
            const int used = lineHeight(nameFont()) + textSpacing + lineHeight(versionFont());
            return QRect(texts.left(), texts.top() + (texts.height() - used) / 2, texts.width(), lineHeight(nameFont()));
        }
    }
    return content;
}

void SidebarRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Appearance appearance = appearanceFor(option.palette);
    const QRect rowRect = rowBody(option.rect, index);
    const QRect content = contentRect(rowRect, index);
    const QRect name = nameRect(rowRect, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    // The view paints further rows with the same painter, so the clip, font, pen and render hint
    // set here must be undone by the restore at the end.
    painter->save();
    // Marks stacked above or below a line reach past it; they stay in their row.
    painter->setClipRect(option.rect, Qt::IntersectClip);
    painter->setRenderHint(QPainter::Antialiasing);
    switch (kindOf(index)) {
        case RowKind::header:
            paintText(*painter, name, headerFont(), SystemColors::secondaryLabel().resolved(appearance), text);
            break;
        case RowKind::tool:
            // Drawn before the tile and the text, which would otherwise be tinted by the
            // translucent fill.
            if (index.data(SidebarListModel::SelectedRole).toBool()) paintHighlight(*painter, rowRect);
            paintToolTile(*painter,
                          QRect(content.left(), content.top() + (content.height() - toolTileSide) / 2, toolTileSide,
                                toolTileSide),
                          index.data(SidebarListModel::SymbolRole).toString());
            paintText(*painter, name, nameFont(), SystemColors::primaryLabel().resolved(appearance), text);
            break;
        case RowKind::application: {
            if (index.data(SidebarListModel::SelectedRole).toBool()) paintHighlight(*painter, rowRect);
            const QRect icon(content.left(), content.top() + (content.height() - iconSide) / 2, iconSide, iconSide);
            // Asked for at paint time, so rows scrolled out of sight request no icon. An icon that
            // loads later appears when SidebarView repaints the viewport.
            paintAppIcon(*painter, icon, icons_.icon(index.data(SidebarListModel::BundlePathRole).toString()));
            paintText(*painter, name, nameFont(), SystemColors::primaryLabel().resolved(appearance), text);
            if (const QVariant version = index.data(SidebarListModel::VersionRole); version.isValid()) {
                // QRect::bottom() is the last row of pixels inside, hence the extra 1: a name at
                // top 101 and height 14 has bottom 114, and the version starts at 116, one pixel
                // below the name.
                const QRect line(name.left(), name.bottom() + 1 + textSpacing, name.width(), lineHeight(versionFont()));
                paintText(*painter, line, versionFont(), SystemColors::tertiaryLabel().resolved(appearance),
                          version.toString());
            }
            break;
        }
    }
    painter->restore();
}

}  // namespace corvanta
