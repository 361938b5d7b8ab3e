#pragma once

#include "app/model/AppModel.h"
#include "app/views/sidebar/AppIconProvider.h"
#include "app/views/sidebar/SidebarItem.h"

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace corvanta {

class ModelChangeBridge;
class SidebarRow;
class SidebarSearchField;

// The main window's left pane: the search field over a list of the "Tools" and the "Applications"
// that match the search. Rows follow the model's section and selection; the list keeps none itself.
class SidebarView : public QWidget {
    Q_OBJECT
public:
    SidebarView(AppModel& model, ModelChangeBridge& bridge, SidebarFlows flows = {}, QWidget* parent = nullptr);

    SidebarSearchField& searchField() const { return *search_; }
    const AppIconProvider& icons() const { return icons_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Row {
        SidebarItem item;
        SidebarRow* widget;
    };

    void refresh();
    void rebuildRows();
    void addRow(SidebarItem item, QWidget* content, const std::string& name, const std::string& help);
    QWidget* toolContent(const SidebarText::ToolRow& tool) const;
    QWidget* applicationContent(const InstalledApplication& app);

    AppModel& model_;
    SidebarFlows flows_;
    AppIconProvider icons_{28};
    SidebarSearchField* search_;
    QWidget* list_;
    QVBoxLayout* rows_;
    std::vector<Row> shownRows_;
    bool shownDeveloperFiles_ = false;
    std::vector<InstalledApplication> shownApplications_;
};

}  // namespace corvanta
