/*
 * Turns left presses and the Space key into callbacks, and shows the selection it is handed back.
 * The press handler moves only the current row, which is the row Space later acts on.
 * showSelection writes the ids to the model first, then reads the marks back to build the view's
 * own selection. The model is held by reference and must outlive the view.
 */
#include "app/views/trash/LeftoversListView.h"

#include "app/views/trash/LeftoverRowDelegate.h"
#include "app/views/trash/LeftoversListModel.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace corvanta {

LeftoversListView::LeftoversListView(LeftoversListModel& model, Actions actions, QWidget* parent)
    : QListView(parent), model_(model), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("trash.list"));
    setAccessibleName(QStringLiteral("Trash items"));
    setModel(&model_);
    setItemDelegate(new LeftoverRowDelegate(this));
    // Holds because LeftoverRowDelegate gives all rows one height.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::MultiSelection);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(false);
    viewport()->setAutoFillBackground(false);
}

void LeftoversListView::showSelection(const RowIDs& selectedIDs) {
    model_.setSelection(selectedIDs);
    QItemSelection ranges;
    const int count = model_.rowCount();
    // Joins neighbouring selected rows: marks on rows 1, 2, 3 and 5 become the ranges 1 to 3 and 5
    // to 5.
    for (int row = 0; row < count;) {
        if (!model_.isSelected(row)) {
            ++row;
            continue;
        }
        const int first = row;
        while (row < count && model_.isSelected(row)) ++row;
        ranges.select(model_.index(first), model_.index(row - 1));
    }
    selectionModel()->select(ranges, QItemSelectionModel::ClearAndSelect);
}

void LeftoversListView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || event->button() != Qt::LeftButton) return;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    if (actions_.clicked) actions_.clicked(index.row(), event->modifiers());
}

// Dragging and releasing never change the selection; only the press does.
void LeftoversListView::mouseMoveEvent(QMouseEvent*) {}
void LeftoversListView::mouseReleaseEvent(QMouseEvent*) {}
// Qt sends the second press of a double click as this event, so passing it on makes two quick
// clicks count as two.
void LeftoversListView::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void LeftoversListView::keyPressEvent(QKeyEvent* event) {
    // Kept from the base class, which in MultiSelection mode would toggle the row in the view's
    // selection by itself.
    if (event->key() == Qt::Key_Space && currentIndex().isValid()) {
        if (actions_.toggled) actions_.toggled(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}

}  // namespace corvanta
