#pragma once

#include <QStyledItemDelegate>

namespace corvanta {

class LeftoversListModel;

// Paints one Trash row of a LeftoversListModel: tick box, kind symbol, name, the detail line (the
// System-owned badge, the triage pill, the date, the origin) and the size, then the row's divider.
// No widgets per row. Help over the triage pill is the pill's own; over a name or origin cut short,
// the whole of it; elsewhere the row's.
class LeftoverRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit LeftoverRowDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Every row is this tall, its divider included.
    static int rowHeight();
    // Where the triage pill of a row drawn in `rowRect` sits.
    static QRect triagePillRect(const QRect& rowRect, const LeftoversListModel& model, int row);
};

}  // namespace corvanta
