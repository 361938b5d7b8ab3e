#pragma once

#include "app/views/trash/LeftoversSelection.h"
#include "kit/common/Calendar.h"
#include "kit/trash/LeftoverRow.h"

#include <QAbstractListModel>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace corvanta {

// The shown Trash rows, in display order, for a list view: positions into the scanned rows, which it
// shares rather than copies; texts are made when a row is asked for, so a Trash of any size costs
// one position per row. The selection is marked here, one bit per shown row, only so that rows can
// say whether they are selected; the pane owns it and passes every change in.
//
// Change contract: setRows resets the model and clears the marks until the next setSelection;
// setSelection reports one dataChanged over every row.
class LeftoversListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        SelectedRole = Qt::UserRole + 1,  // bool
        PathRole,                         // the row's id
        SizeTextRole,                     // "-" when unknown
        DateTextRole,                     // "Trashed today", "Date unknown"
        TriageLabelRole,
        TriageHelpRole,
        OriginRole,                       // the original location, or nothing
        SystemOwnedRole,                  // bool
    };

    LeftoversListModel(Calendar calendar, QObject* parent = nullptr);

    // Shows `rows` in the order of `positions`; `now` is the date the relative texts are seen from.
    void setRows(std::shared_ptr<const std::vector<LeftoverRow>> rows, std::vector<std::size_t> positions, Date now);
    // Shows `equalRows`, equal to the shown rows, in their place: no change to report.
    void replaceRows(std::shared_ptr<const std::vector<LeftoverRow>> equalRows) { rows_ = std::move(equalRows); }
    void setSelection(const RowIDs& selectedIDs);

    const LeftoverRow& rowAt(int row) const { return (*rows_)[positions_[std::size_t(row)]]; }
    // The shown rows, copied, in display order.
    std::vector<LeftoverRow> shownRows() const;
    // Their ids in display order, read in place, valid until the next setRows.
    ShownIDs shownIDs() const;
    // The shown rows that are selected, in display order, valid until the next setRows.
    std::vector<std::reference_wrapper<const LeftoverRow>> selectedRows() const;
    bool isSelected(int row) const { return selected_[std::size_t(row)]; }
    std::string dateTextAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    Calendar calendar_;
    std::shared_ptr<const std::vector<LeftoverRow>> rows_ = std::make_shared<const std::vector<LeftoverRow>>();
    std::vector<std::size_t> positions_;
    std::vector<bool> selected_;  // by shown row
    Date now_{};
};

}  // namespace corvanta
