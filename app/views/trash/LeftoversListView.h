#pragma once

#include "app/views/trash/LeftoversSelection.h"

#include <QListView>

#include <functional>

namespace corvanta {

class LeftoversListModel;

// The Trash rows as a list view over a LeftoversListModel with a painting delegate, so only the
// rows on screen cost anything. Clicks do not select by themselves: they are reported with the
// modifiers held, and the pane answers with the new selection, which showSelection mirrors into the
// view's selection model so that assistive technology reads the selected rows as selected.
class LeftoversListView : public QListView {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(int row, Qt::KeyboardModifiers modifiers)> clicked;
        std::function<void(int row)> toggled;  // Space on the current row
    };

    LeftoversListView(LeftoversListModel& model, Actions actions, QWidget* parent = nullptr);

    void showSelection(const RowIDs& selectedIDs);
    LeftoversListModel& listModel() const { return model_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    LeftoversListModel& model_;
    Actions actions_;
};

}  // namespace corvanta
