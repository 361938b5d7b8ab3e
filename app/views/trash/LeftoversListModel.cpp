/*
 * Presents an ordered choice of the shared scan rows to a Qt view. A shown row number is looked up
 * in `positions_`, which gives the place in `rows_`; marks in `selected_` go by shown row number,
 * not by that place. Control runs in two steps: setRows replaces rows, order, marks and date in
 * one reset, then setSelection fills in the marks. Texts are built on request, with relative dates
 * seen from the `now` last given to setRows.
 */
#include "app/views/trash/LeftoversListModel.h"

#include "app/views/design/text/SentenceText.h"
#include "app/views/trash/LeftoversText.h"
#include "kit/trash/LeftoverRowText.h"

namespace corvanta {
namespace {

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace

LeftoversListModel::LeftoversListModel(Calendar calendar, QObject* parent)
    : QAbstractListModel(parent), calendar_(calendar) {}

// `rows` must not be null and each position must be a valid index into it, as rowAt checks
// neither. With rows A, B, C and positions {2, 0}, the list shows C, then A.
void LeftoversListModel::setRows(std::shared_ptr<const std::vector<LeftoverRow>> rows,
                                 std::vector<std::size_t> positions, Date now) {
    beginResetModel();
    rows_ = std::move(rows);
    positions_ = std::move(positions);
    // Sized with the positions because isSelected reads without a bounds check.
    selected_.assign(positions_.size(), false);
    now_ = now;
    endResetModel();
}

std::vector<LeftoverRow> LeftoversListModel::shownRows() const {
    std::vector<LeftoverRow> shown;
    shown.reserve(positions_.size());
    for (const std::size_t position : positions_) shown.push_back((*rows_)[position]);
    return shown;
}

// The accessor captures this model, so the result must not outlive it.
ShownIDs LeftoversListModel::shownIDs() const {
    return {positions_.size(), [this](std::size_t row) { return rowAt(int(row)).id(); }};
}

std::vector<std::reference_wrapper<const LeftoverRow>> LeftoversListModel::selectedRows() const {
    std::vector<std::reference_wrapper<const LeftoverRow>> selected;
    for (int row = 0; row < rowCount(); ++row)
        if (isSelected(row)) selected.push_back(rowAt(row));
    return selected;
}

// Walks the shown rows rather than the ids, so ids of hidden rows are simply passed over.
void LeftoversListModel::setSelection(const RowIDs& selectedIDs) {
    for (int row = 0; row < rowCount(); ++row) selected_[std::size_t(row)] = selectedIDs.count(rowAt(row).id()) != 0;
    // An empty list has no first or last index to report. The accessible description is named too,
    // since it starts with "Selected, " for a marked row.
    if (!positions_.empty()) emit dataChanged(index(0), index(rowCount() - 1), {SelectedRole, Qt::AccessibleDescriptionRole});
}

std::string LeftoversListModel::dateTextAt(int row) const { return dateText(rowAt(row), now_, calendar_); }

int LeftoversListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(positions_.size());
}

QVariant LeftoversListModel::data(const QModelIndex& index, int role) const {
    // Must come before rowAt; it turns away indexes that are out of range or belong to another
    // model.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const LeftoverRow& row = rowAt(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return qs(row.name);
        case Qt::AccessibleDescriptionRole: {
            const std::string detail = rowAccessibleDescription(row, now_, calendar_);
            const std::vector<std::string> origin{row.originalLocation ? row.originalLocation->str() : std::string()};
            return laidOutSentence(isSelected(index.row()) ? "Selected, " + detail : detail, origin);
        }
        case Qt::ToolTipRole: return qs(rowHelp(row, calendar_));
        case SelectedRole: return isSelected(index.row());
        case PathRole: return qs(row.path);
        case SizeTextRole: return qs(sizeText(row));
        case DateTextRole: return qs(dateTextAt(index.row()));
        case TriageLabelRole: return qs(triage_lane::label(row.triageLane));
        case TriageHelpRole: return qs(triageHelp(row));
        case OriginRole: return row.originalLocation ? QVariant(qs(row.originalLocation->str())) : QVariant();
        case SystemOwnedRole: return row.isRootOwned;
        default: return {};
    }
}

Qt::ItemFlags LeftoversListModel::flags(const QModelIndex& index) const {
    // Rows must be selectable for the view's selection model to report them as selected.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

QHash<int, QByteArray> LeftoversListModel::roleNames() const {
    auto names = QAbstractListModel::roleNames();
    names.insert({{SelectedRole, "selected"},
                  {PathRole, "path"},
                  {SizeTextRole, "sizeText"},
                  {DateTextRole, "dateText"},
                  {TriageLabelRole, "triageLabel"},
                  {TriageHelpRole, "triageHelp"},
                  {OriginRole, "origin"},
                  {SystemOwnedRole, "systemOwned"}});
    return names;
}

}  // namespace corvanta
