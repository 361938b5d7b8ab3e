#include "app/views/trash/LeftoverRowDelegate.h"

#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/surfaces/CapsulePainting.h"
#include "app/views/design/text/PlainText.h"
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

namespace corvanta {
namespace {

constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 8;
constexpr int spacing = 12;
constexpr int lineSpacing = 3;
constexpr int detailSpacing = 8;
constexpr int kindFrameWidth = 26;
constexpr int dividerIndent = 52;

QString qs(const std::string& text) { return QString::fromStdString(text); }

QFont checkFont() { return symbolFontFor(systemFont(16)); }
QFont kindFont() { return symbolFontFor(systemFont(15)); }
QFont nameFont() { return textFont(TextStyle::body); }
QFont detailFont() { return textFont(TextStyle::caption); }
QFont sizeFont() { return textFont(TextStyle::callout); }

CapsuleLook systemOwnedLook(Appearance) {
    return {textFont(TextStyle::caption2, QFont::DemiBold), 8, 3, CV::review(), CV::review(), "lock.fill", false};
}

int detailLineHeight() {
    const qreal badge = capsuleSize(systemOwnedLook(Appearance::light), LeftoversText::systemOwnedBadge).height();
    const qreal pill = capsuleSize(triagePillLook(TriageLane::review, Appearance::light), QStringLiteral("Review")).height();
    return int(std::ceil(std::max({badge, pill, QFontMetricsF(detailFont()).height()})));
}

int nameLineHeight() { return int(std::ceil(QFontMetricsF(nameFont()).height())); }

int checkWidth() { return int(std::ceil(QFontMetricsF(checkFont()).horizontalAdvance(symbolText("square")))); }

// Left edge of the text column.
int textLeft(const QRect& rowRect) { return rowRect.left() + horizontalPadding + checkWidth() + spacing + kindFrameWidth + spacing; }

int detailTop(const QRect& rowRect) {
    const int content = nameLineHeight() + lineSpacing + detailLineHeight();
    return rowRect.top() + (rowRect.height() - 1 - content) / 2 + nameLineHeight() + lineSpacing;
}

}  // namespace

LeftoverRowDelegate::LeftoverRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

int LeftoverRowDelegate::rowHeight() { return verticalPadding * 2 + nameLineHeight() + lineSpacing + detailLineHeight() + 1; }

QSize LeftoverRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), rowHeight()};
}

QRect LeftoverRowDelegate::triagePillRect(const QRect& rowRect, const LeftoversListModel& model, int row) {
    const LeftoverRow& item = model.rowAt(row);
    qreal x = textLeft(rowRect);
    const int top = detailTop(rowRect);
    const int lineHeight = detailLineHeight();
    if (item.isRootOwned) {
        x += capsuleSize(systemOwnedLook(Appearance::light), LeftoversText::systemOwnedBadge).width() + detailSpacing;
    }
    const QSizeF pill = capsuleSize(triagePillLook(item.triageLane, Appearance::light), qs(triage_lane::label(item.triageLane)));
    return QRectF(x, top + (lineHeight - pill.height()) / 2, pill.width(), pill.height()).toAlignedRect();
}

void LeftoverRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const LeftoversListModel*>(index.model());
    if (model == nullptr) return;
    const Appearance appearance = appearanceFor(option.palette);
    const int row = index.row();
    const LeftoverRow& item = model->rowAt(row);
    const bool selected = model->isSelected(row);
    const QRect rect = option.rect;
    const QColor secondary = SystemColors::secondaryLabel().resolved(appearance);

    painter->save();
    const QRect body(rect.left(), rect.top(), rect.width(), rect.height() - 1);
    if (selected) painter->fillRect(body, withOpacity(CV::accent(), 0.1));
    painter->fillRect(QRect(rect.left() + dividerIndent, rect.bottom(), rect.width() - dividerIndent, 1),
                      CV::hairline().resolved(appearance));

    int x = rect.left() + horizontalPadding;
    painter->setFont(checkFont());
    painter->setPen(selected ? CV::accent() : withOpacity(secondary, 0.6));
    painter->drawText(QRect(x, body.top(), checkWidth(), body.height()), Qt::AlignCenter,
                      symbolText(selected ? "checkmark.square.fill" : "square"));
    x += checkWidth() + spacing;
    painter->setFont(kindFont());
    painter->setPen(secondary);
    painter->drawText(QRect(x, body.top(), kindFrameWidth, body.height()), Qt::AlignCenter, symbolText(item.kindSymbol));

    const int left = textLeft(rect);
    int right = rect.right() - horizontalPadding;
    if (item.sizeBytes) {
        const QString size = qs(sizeText(item));
        const QFontMetrics metrics(sizeFont());
        const int width = metrics.horizontalAdvance(size);
        painter->setFont(sizeFont());
        painter->setPen(secondary);
        painter->drawText(QRect(right - width, body.top(), width, body.height()), Qt::AlignRight | Qt::AlignVCenter, size);
        right -= width + spacing;
    }

    const int nameTop = detailTop(rect) - lineSpacing - nameLineHeight();
    const QFontMetrics nameMetrics(nameFont());
    painter->setFont(nameFont());
    painter->setPen(SystemColors::primaryLabel().resolved(appearance));
    painter->drawText(QRect(left, nameTop, right - left, nameLineHeight()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(qs(item.name), Qt::ElideMiddle, right - left));

    const int top = detailTop(rect);
    const int lineHeight = detailLineHeight();
    qreal detailX = left;
    if (item.isRootOwned) {
        const CapsuleLook look = systemOwnedLook(appearance);
        const QSizeF size = capsuleSize(look, LeftoversText::systemOwnedBadge);
        paintCapsule(*painter, QRectF(detailX, top + (lineHeight - size.height()) / 2, size.width(), size.height()),
                     look, LeftoversText::systemOwnedBadge);
        detailX += size.width() + detailSpacing;
    }
    const QRect pill = triagePillRect(rect, *model, row);
    paintCapsule(*painter, pill, triagePillLook(item.triageLane, appearance), qs(triage_lane::label(item.triageLane)));
    detailX = pill.right() + 1 + detailSpacing;

    const QFontMetrics detailMetrics(detailFont());
    painter->setFont(detailFont());
    painter->setPen(secondary);
    const QString date = qs(model->dateTextAt(row));
    const int dateWidth = std::min(detailMetrics.horizontalAdvance(date) + 1, std::max(0, right - int(detailX)));
    painter->drawText(QRect(int(detailX), top, dateWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      detailMetrics.elidedText(date, Qt::ElideRight, dateWidth + 1));
    detailX += dateWidth + detailSpacing;
    if (item.originalLocation && detailX < right) {
        const int width = right - int(detailX);
        painter->drawText(QRect(int(detailX), top, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          detailMetrics.elidedText(QStringLiteral("· from ") + qs(item.originalLocation->str()),
                                                   Qt::ElideMiddle, width));
    }
    painter->restore();
}

bool LeftoverRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    const auto* model = qobject_cast<const LeftoversListModel*>(index.model());
    if (event == nullptr || view == nullptr || model == nullptr || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const bool overPill = triagePillRect(option.rect, *model, index.row()).contains(event->pos());
    const QString help = index.data(overPill ? int(LeftoversListModel::TriageHelpRole) : int(Qt::ToolTipRole)).toString();
    QToolTip::showText(event->globalPos(), plainToolTip(help), view);
    return true;
}

}  // namespace corvanta
