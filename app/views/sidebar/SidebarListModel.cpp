/*
 * Lays tools and applications out as one flat list and answers a view's questions about its rows.
 * Row numbers are computed from the size of tools_, so the position of the second header and of
 * the applications follows from how many tools are shown. itemAt turns a row into a SidebarItem,
 * and selection, lookup and identifiers build on it. The owner supplies contents and selection
 * separately, and the highlight is worked out from both whenever it is asked for.
 */
#include "app/views/sidebar/SidebarListModel.h"

#include "app/views/design/text/SentenceText.h"

namespace corvanta {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

SidebarListModel::SidebarListModel(QObject* parent) : QAbstractListModel(parent) {}

void SidebarListModel::setContents(bool showDeveloperFiles, std::vector<InstalledApplication> applications) {
    // The developer row moves the second header and every application row, so all three fields
    // change inside one reset and a view never reads a half-updated layout.
    beginResetModel();
    showDeveloperFiles_ = showDeveloperFiles;
    tools_ = SidebarText::toolRows(showDeveloperFiles);
    applications_ = std::move(applications);
    endResetModel();
}

void SidebarListModel::setSelection(AppModel::Section section, std::optional<FileURL> selectedApplicationID) {
    // Taken before the fields change, because selectedRows works from the current section and
    // application.
    const std::vector<int> before = selectedRows();
    section_ = section;
    selectedApplicationID_ = std::move(selectedApplicationID);
    const std::vector<int> after = selectedRows();
    // The new selection is stored even when no row changes, for example when the chosen
    // application is filtered out; it shows once setContents brings that row in.
    if (before == after) return;
    for (const std::vector<int>* rows : {&before, &after})
        for (const int row : *rows) emit dataChanged(index(row), index(row), {SelectedRole});
}

std::vector<int> SidebarListModel::selectedRows() const {
    std::vector<int> rows;
    for (int row = 0; row < rowCount(); ++row)
        if (isSelected(row)) rows.push_back(row);
    return rows;
}

std::optional<SidebarItem> SidebarListModel::itemAt(int row) const {
    // Negative rows, both headers and rows past the end give nothing, which lets callers pass a
    // row unchecked.
    if (row <= 0 || row == applicationsHeaderRow() || row >= rowCount()) return std::nullopt;
    // With four tools, rows 1 to 4 map to tools_ 0 to 3, the second header is row 5, and row 6 is
    // applications_ 0 (6 - 5 - 1).
    if (row < applicationsHeaderRow()) return SidebarItem::tool(tools_[std::size_t(row - 1)].kind);
    return SidebarItem::app(applications_[std::size_t(row - applicationsHeaderRow() - 1)].url);
}

// Does no range check: a row past the end reads as an application and a negative one as a tool, so
// callers pass existing rows.
SidebarListModel::RowKind SidebarListModel::kindAt(int row) const {
    if (row == 0 || row == applicationsHeaderRow()) return RowKind::header;
    return row < applicationsHeaderRow() ? RowKind::tool : RowKind::application;
}

int SidebarListModel::rowOf(const SidebarItem& item) const {
    for (int row = 0; row < rowCount(); ++row)
        if (itemAt(row) == item) return row;
    return -1;
}

bool SidebarListModel::isSelected(int row) const {
    const auto item = itemAt(row);
    return item && SidebarText::isSelected(*item, section_, selectedApplicationID_);
}

int SidebarListModel::rowCount(const QModelIndex& parent) const {
    // The 2 counts the headers, which are present even with no applications. A valid parent has no
    // children, as a flat list requires.
    return parent.isValid() ? 0 : int(tools_.size() + applications_.size()) + 2;
}

Qt::ItemFlags SidebarListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    if (kindAt(index.row()) == RowKind::header) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant SidebarListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const int row = index.row();
    // Answered before the header branch, since headers have a kind too and the delegate asks for
    // it first.
    if (role == KindRole) return int(kindAt(row));
    if (row == 0 || row == applicationsHeaderRow()) {
        const bool tools = row == 0;
        switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole:
                return QString::fromUtf8(tools ? SidebarText::toolsHeader : SidebarText::applicationsHeader);
            case IdentifierRole:
                return tools ? QStringLiteral("sidebar.header.tools") : QStringLiteral("sidebar.header.applications");
            default: return {};
        }
    }
    switch (role) {
        case SelectedRole: return isSelected(row);
        // Headers have returned above and the row is in range, so itemAt holds a value to
        // dereference.
        case IdentifierRole: return qs(SidebarText::accessibilityIdentifier(*itemAt(row)));
        default: break;
    }
    if (row < applicationsHeaderRow()) {
        const auto& tool = tools_[std::size_t(row - 1)];
        switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole: return qs(tool.title);
            case Qt::ToolTipRole:
            case Qt::AccessibleDescriptionRole: return qs(tool.help);
            case SymbolRole: return qs(tool.symbol);
            default: return {};
        }
    }
    const auto& app = applications_[std::size_t(row - applicationsHeaderRow() - 1)];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return qs(app.name);
        case Qt::ToolTipRole: return sentenceToolTip(SidebarText::applicationHelp(app), SidebarText::applicationHelpNames(app));
        case Qt::AccessibleDescriptionRole:
            return laidOutSentence(SidebarText::applicationHelp(app), SidebarText::applicationHelpNames(app));
        // An invalid QVariant, not an empty string, tells the delegate to leave out the version
        // line.
        case VersionRole: return app.version ? QVariant(qs(*app.version)) : QVariant();
        case BundlePathRole: return qs(app.url.path);
        default: return {};
    }
}

}  // namespace corvanta
