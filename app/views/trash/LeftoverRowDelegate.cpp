/*
 * Lays out and paints one Trash row by hand, and answers hover help from the same geometry. The
 * helpers below turn a row rectangle into positions that depend on measured fonts, and rowTexts
 * gathers the size, name, date and origin with their rectangles and shortened forms. Both paint
 * and helpEvent first pass the option through shownRowRect, then call rowTexts and triagePillRect
 * on the result, so a change to the layout reaches drawing and hovering together. The delegate
 * holds no state between calls; selection and row data are read from the model each time.
 */
#include "app/views/trash/LeftoverRowDelegate.h"

#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/surfaces/CapsulePainting.h"
#include "app/views/design/text/PlainText.h"
#include "app/views/design/text/SentenceText.h"
#include "app/views/design/text/SymbolLabel.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"
#include "app/views/trash/LeftoversListModel.h"
#include "app/views/trash/LeftoversText.h"
#include "app/views/trash/TriagePillLook.h"
#include "kit/trash/LeftoverRowText.h"
#include "platform/symbols/qt/SymbolFont.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>
#include <optional>

namespace corvanta {
namespace {

constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 8;
constexpr int spacing = 12;
constexpr int lineSpacing = 3;
constexpr int detailSpacing = 8;
// The kind symbol is centred in a frame of fixed width, so the text column starts at the same x
// whichever symbol a row shows.
constexpr int kindFrameWidth = 26;
// A fixed indent: unlike textLeft, it does not move with the measured width of the tick box.
constexpr int dividerIndent = 52;

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QFont checkFont() { return symbolFontFor(systemFont(16)); }
QFont kindFont() { return symbolFontFor(systemFont(15)); }
QFont nameFont() { return textFont(TextStyle::body); }
QFont detailFont() { return textFont(TextStyle::caption); }
QFont sizeFont() { return textFont(TextStyle::callout); }

// The appearance is ignored, so measuring with the light look in triagePillRect and painting with
// the row's own appearance give a badge of the same size.
CapsuleLook systemOwnedLook(Appearance) {
    return {textFont(TextStyle::caption2, QFont::DemiBold), 8, 3, CV::review(), CV::review(), "lock.fill", false};
}

// The tallest of badge, pill and caption text, rounded up, whether or not a row has a badge, which
// keeps all rows equally tall. Heights of 17.2, 18.4 and 15 give a line of 19.
int detailLineHeight() {
    const qreal badge = capsuleSize(systemOwnedLook(Appearance::light), LeftoversText::systemOwnedBadge).height();
    const qreal pill = capsuleSize(triagePillLook(TriageLane::review, Appearance::light), QStringLiteral("Review")).height();
    return int(std::ceil(std::max({badge, pill, QFontMetricsF(detailFont()).height()})));
}

int nameLineHeight() { return int(std::ceil(QFontMetricsF(nameFont()).height())); }

// Measured on the empty box alone. The ticked symbol is centred in the same width, so ticking a
// row does not shift its text.
int checkWidth() { return int(std::ceil(QFontMetricsF(checkFont()).horizontalAdvance(symbolText("square")))); }

// Left edge of the text column.
int textLeft(const QRect& rowRect) { return rowRect.left() + horizontalPadding + checkWidth() + spacing + kindFrameWidth + spacing; }

// Centres the two lines in the row without its divider pixel, then steps past the name line. With
// a name line of 17 and a detail line of 19, a row is 56 tall and the content 39: (56 - 1 - 39) /
// 2 = 8, so the detail line starts 8 + 17 + 3 = 28 below the row's top.
int detailTop(const QRect& rowRect) {
    const int content = nameLineHeight() + lineSpacing + detailLineHeight();
    return rowRect.top() + (rowRect.height() - 1 - content) / 2 + nameLineHeight() + lineSpacing;
}

// A text of a row where it is drawn: the whole text, and what of it fits there.
struct PlacedText {
    QRect rect;
    QString whole;
    QString shown;

    bool isCut() const { return shown != whole; }
};

// `room` is the width at which shortening starts. It is separate from the rectangle because the
// date is allowed one pixel more than its rectangle holds.
PlacedText placed(const QRect& rect, const QString& whole, const QFont& font, Qt::TextElideMode mode, int room) {
    return {rect, whole, QFontMetrics(font).elidedText(whole, mode, room)};
}

// Where the size, the name, the date and the origin of a row drawn in `rowRect` go.
struct RowTexts {
    std::optional<PlacedText> size;
    PlacedText name;
    PlacedText date;
    std::optional<PlacedText> origin;  // only with an origin and room for it
};

// Works inwards from the right edge: the size takes its full width first, and the name and the
// detail line share what is left. In a row 400 wide starting at 0, `right` begins at 399 - 12 =
// 387; a size 50 wide moves it to 387 - 62 = 325. A row of unknown size leaves that room to the
// texts.
RowTexts rowTexts(const QRect& rect, const LeftoversListModel& model, int row) {
    const LeftoverRow& item = model.rowAt(row);
    RowTexts texts;
    const int left = textLeft(rect);
    int right = rect.right() - horizontalPadding;
    if (item.sizeBytes) {
        const QString size = qs(sizeText(item));
        const int width = QFontMetrics(sizeFont()).horizontalAdvance(size);
        texts.size = PlacedText{QRect(right - width, rect.top(), width, rect.height() - 1), size, size};
        right -= width + spacing;
    }
    const int top = detailTop(rect);
    const int lineHeight = detailLineHeight();
    // The name is placed by going back up from the detail line, so both lines follow the one
    // centring done in detailTop.
    texts.name = placed(QRect(left, top - lineSpacing - nameLineHeight(), right - left, nameLineHeight()), qs(item.name),
                        nameFont(), Qt::ElideMiddle, right - left);

    // QRect::right() is the last pixel inside the pill, hence the extra 1. A pill whose right() is
    // 159 puts the date at 159 + 1 + 8 = 168.
    const int dateX = LeftoverRowDelegate::triagePillRect(rect, model, row).right() + 1 + detailSpacing;
    const QString date = qs(model.dateTextAt(row));
    // In a narrow row the pill may already reach past `right`; the inner max then gives a width of
    // 0 instead of a negative one.
    const int dateWidth = std::min(QFontMetrics(detailFont()).horizontalAdvance(date) + 1, std::max(0, right - dateX));
    texts.date = placed(QRect(dateX, top, dateWidth, lineHeight), date, detailFont(), Qt::ElideRight, dateWidth + 1);
    const int originX = dateX + dateWidth + detailSpacing;
    // The origin comes last on the line and is dropped entirely once the date has used up the
    // room, so readers must check the optional.
    if (item.originalLocation && originX < right) {
        const QString origin = qs(item.originalLocation->str());
        texts.origin = placed(QRect(originX, top, right - originX, lineHeight),
                              laidOutSentence(QStringLiteral("· from ") + origin, {origin}), detailFont(),
                              Qt::ElideMiddle, right - originX);
    }
    return texts;
}

// The row as the list shows it: from its left edge to the right edge of the list's viewport. The list
// paints rows that wide, yet hands tooltips the item rect it laid out at an earlier size, wider after the
// window was made narrow; both read the row from here, so a name cut where it is drawn is cut where it
// is hovered.
QRect shownRowRect(const QStyleOptionViewItem& option) {
    QRect rect = option.rect;
    // Only the right edge is replaced. If the option carries no item view, the rectangle stays as
    // it was given.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        rect.setRight(view->viewport()->rect().right());
    return rect;
}

}  // namespace

LeftoverRowDelegate::LeftoverRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// Uses the same line heights as detailTop, which is what leaves verticalPadding above and below
// the content. The final 1 is the divider.
int LeftoverRowDelegate::rowHeight() { return verticalPadding * 2 + nameLineHeight() + lineSpacing + detailLineHeight() + 1; }

QSize LeftoverRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), rowHeight()};
}

// The pill starts at the text column, or after the badge and a gap in a root-owned row. Pass the
// rectangle the row is drawn in: the date is placed from this result, and helpEvent tests the
// pointer against it.
QRect LeftoverRowDelegate::triagePillRect(const QRect& rowRect, const LeftoversListModel& model, int row) {
    const LeftoverRow& item = model.rowAt(row);
    qreal x = textLeft(rowRect);
    const int top = detailTop(rowRect);
    const int lineHeight = detailLineHeight();
    if (item.isRootOwned) {
        x += capsuleSize(systemOwnedLook(Appearance::light), LeftoversText::systemOwnedBadge).width() + detailSpacing;
    }
    const QSizeF pill = capsuleSize(triagePillLook(item.triageLane, Appearance::light), qs(triage_lane::label(item.triageLane)));
    // Rounds outwards to whole pixels, so the pill is never smaller than measured: from x 112, a
    // width of 47.3 becomes 48.
    return QRectF(x, top + (lineHeight - pill.height()) / 2, pill.width(), pill.height()).toAlignedRect();
}

// The index must come straight from a LeftoversListModel. For an index of another model, a proxy
// included, nothing is painted.
void LeftoverRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const LeftoversListModel*>(index.model());
    if (model == nullptr) return;
    const Appearance appearance = appearanceFor(option.palette);
    const int row = index.row();
    const LeftoverRow& item = model->rowAt(row);
    // Tick and tint follow the model's mark, not the selected state in `option`, so they change
    // through LeftoversListModel::setSelection.
    const bool selected = model->isSelected(row);
    const QRect rect = shownRowRect(option);
    const QColor secondary = SystemColors::secondaryLabel().resolved(appearance);

    painter->save();
    // Marks stacked above or below a line reach past it; they stay in their row.
    painter->setClipRect(rect, Qt::IntersectClip);
    // Leaves the last pixel line to the divider: a row 56 tall from y 0 has its body on 0 to 54
    // and the divider on 55.
    const QRect body(rect.left(), rect.top(), rect.width(), rect.height() - 1);
    if (selected) painter->fillRect(body, withOpacity(CV::accent(), 0.1));
    painter->fillRect(QRect(rect.left() + dividerIndent, rect.bottom(), rect.width() - dividerIndent, 1),
                      CV::hairline().resolved(appearance));

    // This walk adds up the same widths as textLeft; change one and the other must follow, or
    // symbols and text drift apart.
    int x = rect.left() + horizontalPadding;
    painter->setFont(checkFont());
    painter->setPen(selected ? CV::accent() : withOpacity(secondary, 0.6));
    painter->drawText(QRect(x, body.top(), checkWidth(), body.height()), Qt::AlignCenter,
                      symbolText(selected ? "checkmark.square.fill" : "square"));
    x += checkWidth() + spacing;
    painter->setFont(kindFont());
    painter->setPen(secondary);
    painter->drawText(QRect(x, body.top(), kindFrameWidth, body.height()), Qt::AlignCenter, symbolText(item.kindSymbol));

    const RowTexts texts = rowTexts(rect, *model, row);
    if (texts.size) {
        painter->setFont(sizeFont());
        painter->setPen(secondary);
        painter->drawText(texts.size->rect, Qt::AlignRight | Qt::AlignVCenter, texts.size->shown);
    }
    painter->setFont(nameFont());
    painter->setPen(SystemColors::primaryLabel().resolved(appearance));
    painter->drawText(texts.name.rect, Qt::AlignLeft | Qt::AlignVCenter, texts.name.shown);

    const int top = detailTop(rect);
    const int lineHeight = detailLineHeight();
    if (item.isRootOwned) {
        const CapsuleLook look = systemOwnedLook(appearance);
        const QSizeF size = capsuleSize(look, LeftoversText::systemOwnedBadge);
        // The badge has to take exactly the width that triagePillRect skips, or it would run into
        // the pill.
        paintCapsule(*painter, QRectF(textLeft(rect), top + (lineHeight - size.height()) / 2, size.width(), size.height()),
                     look, LeftoversText::systemOwnedBadge);
    }
    paintCapsule(*painter, triagePillRect(rect, *model, row), triagePillLook(item.triageLane, appearance),
                 qs(triage_lane::label(item.triageLane)));

    painter->setFont(detailFont());
    painter->setPen(secondary);
    painter->drawText(texts.date.rect, Qt::AlignLeft | Qt::AlignVCenter, texts.date.shown);
    if (texts.origin) painter->drawText(texts.origin->rect, Qt::AlignLeft | Qt::AlignVCenter, texts.origin->shown);
    // Undoes the clip, font and pen, which would otherwise carry over to whatever the view paints
    // next.
    painter->restore();
}

// Tries the most specific help first: a shortened name, a shortened origin, the pill, then the row
// itself. Events other than tooltips, and rows of other models, go to the base class.
bool LeftoverRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    const auto* model = qobject_cast<const LeftoversListModel*>(index.model());
    if (event == nullptr || view == nullptr || model == nullptr || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const int row = index.row();
    const LeftoverRow& item = model->rowAt(row);
    const QRect rect = shownRowRect(option);
    const RowTexts texts = rowTexts(rect, *model, row);
    // A text that fits in full never claims the pointer, so hovering it gives the row's own help.
    const auto overCut = [&](const PlacedText& text) { return text.isCut() && text.rect.contains(event->pos()); };
    QString help;
    if (overCut(texts.name)) {
        help = texts.name.whole;
    } else if (texts.origin && overCut(*texts.origin)) {
        // Takes the bare path from the row, because the placed text also holds the "· from " lead.
        help = qs(item.originalLocation->str());
    } else {
        const bool overPill = triagePillRect(rect, *model, row).contains(event->pos());
        help = index.data(overPill ? int(LeftoversListModel::TriageHelpRole) : int(Qt::ToolTipRole)).toString();
    }
    // Names and paths come from disk: shown as plain text, whatever they hold.
    QToolTip::showText(event->globalPos(), plainToolTip(help), view);
    return true;
}

}  // namespace corvanta
