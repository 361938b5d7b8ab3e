#pragma once

#include <QStyledItemDelegate>

namespace corvanta {

class AppIconLoader;

// Paints the rows of a SidebarListModel: section headers, tool rows (symbol tile and title) and
// application rows (icon, name elided at the end, version), with the accent highlight on the
// selected row. No widgets per row; icons are asked of the loader only for rows being painted.
class SidebarRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit SidebarRowDelegate(AppIconLoader& icons, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where a row drawn in `rowRect` shows its name.
    static QRect nameRect(const QRect& rowRect, const QModelIndex& index);
    // Space below the last row.
    static constexpr int bottomPadding = 8;

private:
    AppIconLoader& icons_;
};

}  // namespace corvanta
