#pragma once

#include "app/model/AppModel.h"
#include "app/views/sidebar/SidebarItem.h"
#include "app/views/sidebar/SidebarListModel.h"

#include <QWidget>

#include <optional>
#include <utility>

class QListView;

namespace corvanta {

class AppIconLoader;
class ModelChangeBridge;
class SidebarSearchField;

// The main window's left pane: the search field over a list of the "Tools" and the "Applications"
// that match the search. The list is a model with a painting delegate, so an application costs a row
// in the model, not widgets. Rows follow the model's section and selection; a click selects through
// the model, and the view's own selection only mirrors the highlight for assistive technology.
class SidebarView : public QWidget {
    Q_OBJECT
public:
    SidebarView(AppModel& model, ModelChangeBridge& bridge, AppIconLoader& icons, SidebarFlows flows = {},
                QWidget* parent = nullptr);

    SidebarSearchField& searchField() const { return *search_; }
    QListView& list() const { return *list_; }
    const SidebarListModel& rows() const { return rows_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void scrollToNewSelection();

    AppModel& model_;
    SidebarFlows flows_;
    SidebarListModel rows_;
    std::optional<std::pair<AppModel::Section, std::optional<FileURL>>> scrolledTo_;
    SidebarSearchField* search_;
    QListView* list_;
};

}  // namespace corvanta
