#pragma once

#include "app/views/sidebar/SidebarItem.h"
#include "kit/records/InstalledApplication.h"

#include <QAbstractListModel>

#include <optional>
#include <vector>

namespace corvanta {

// The sidebar's list as rows for a list view: the "Tools" header and tool rows, then the
// "Applications" header and one row per shown application. Texts are made when a row is asked for.
//
// Change contract: setContents resets the model; setSelection reports dataChanged over the rows whose
// highlight changed.
class SidebarListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class RowKind { header, tool, application };
    enum Role {
        KindRole = Qt::UserRole + 1,  // RowKind as int
        SelectedRole,                 // bool
        IdentifierRole,               // the row's accessibility identifier
        SymbolRole,                   // a tool's SF Symbol name
        VersionRole,                  // an application's version, or nothing
        BundlePathRole,               // an application's bundle path
    };

    explicit SidebarListModel(QObject* parent = nullptr);

    void setContents(bool showDeveloperFiles, std::vector<InstalledApplication> applications);
    void setSelection(AppModel::Section section, std::optional<FileURL> selectedApplicationID);

    const std::vector<InstalledApplication>& applications() const { return applications_; }
    bool showsDeveloperFiles() const { return showDeveloperFiles_; }
    // The highlighted rows: at most one.
    std::vector<int> selectedRows() const;

    // What the row stands for; nothing for a header.
    std::optional<SidebarItem> itemAt(int row) const;
    RowKind kindAt(int row) const;
    // The row of `item`, or -1 when it is not shown.
    int rowOf(const SidebarItem& item) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    int applicationsHeaderRow() const { return int(tools_.size()) + 1; }
    bool isSelected(int row) const;

    bool showDeveloperFiles_ = false;
    std::vector<SidebarText::ToolRow> tools_ = SidebarText::toolRows(false);
    std::vector<InstalledApplication> applications_;
    AppModel::Section section_ = AppModel::Section::applications;
    std::optional<FileURL> selectedApplicationID_;
};

}  // namespace corvanta
