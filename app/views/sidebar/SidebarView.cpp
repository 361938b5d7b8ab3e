/*
 * Joins the search field and the row list to the AppModel. Edits and clicks go only to the model
 * or the flows; the display changes when the bridge reports a change and refresh reads the model
 * again. refresh updates the text, then the rows, then the selection, and finally scrolls if
 * needed. The list model rows_ is the single source for what is highlighted, and the view's
 * selection is copied from it.
 */
#include "app/views/sidebar/SidebarView.h"

#include "app/bridge/ModelChangeBridge.h"
#include "app/views/design/tokens/Materials.h"
#include "app/views/icons/AppIconLoader.h"
#include "app/views/sidebar/SidebarRowDelegate.h"
#include "app/views/sidebar/SidebarSearchField.h"

#include <QListView>
#include <QPainter>
#include <QVBoxLayout>

namespace corvanta {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

SidebarView::SidebarView(AppModel& model, ModelChangeBridge& bridge, AppIconLoader& icons, SidebarFlows flows,
                         QWidget* parent)
    : QWidget(parent),
      model_(model),
      flows_(std::move(flows)),
      search_(new SidebarSearchField([this](const QString& text) {
          model_.setSearchText(text.toStdString());
      })),
      list_(new QListView) {
    setObjectName(QStringLiteral("sidebar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(search_);

    list_->setObjectName(QStringLiteral("sidebar.list"));
    list_->setAccessibleName(QStringLiteral("Sidebar"));
    // setModel takes no ownership, so rows_ stays a member of this view; the delegate is freed
    // through its parent, the list.
    list_->setModel(&rows_);
    list_->setItemDelegate(new SidebarRowDelegate(icons, list_));
    // Keeps clicks from changing the selection themselves; refresh can still set it through the
    // selection model.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setTextElideMode(Qt::ElideRight);
    list_->viewport()->setAutoFillBackground(false);
    column->addWidget(list_, 1);

    connect(list_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // Headers are enabled and so also report clicks, but itemAt gives nothing for them.
        if (const auto item = rows_.itemAt(index.row())) selectSidebarItem(model_, flows_, *item);
    });
    connect(&icons, &AppIconLoader::loaded, list_->viewport(), qOverload<>(&QWidget::update));
    connect(&bridge, &ModelChangeBridge::changed, this, &SidebarView::refresh);
    // The bridge reports later changes only, so the first fill is done here.
    refresh();
}

void SidebarView::refresh() {
    search_->setText(qs(model_.searchText()));
    auto applications = model_.filteredApplications();
    // A reset makes the view drop its state, so it happens only when the rows really differ, not
    // on every model change.
    if (applications != rows_.applications() || model_.showDeveloperFiles() != rows_.showsDeveloperFiles()) {
        rows_.setContents(model_.showDeveloperFiles(), std::move(applications));
    }
    // Comes after setContents, because the highlighted row numbers depend on the rows now shown.
    rows_.setSelection(model_.selectedSection(), model_.selectedApplicationID());
    QItemSelection selected;
    for (const int row : rows_.selectedRows()) selected.select(rows_.index(row), rows_.index(row));
    // Done on every refresh, since a model reset clears the view's selection.
    list_->selectionModel()->select(selected, QItemSelectionModel::ClearAndSelect);
    scrollToNewSelection();
}

// A selection made elsewhere (a hand-off, a notification) may lie far down the list. Only a changed
// selection scrolls, so the user's own scrolling stays where it is.
void SidebarView::scrollToNewSelection() {
    const std::pair selection{model_.selectedSection(), model_.selectedApplicationID()};
    const auto rows = rows_.selectedRows();
    // A selection without a visible row is not recorded. If a search hides the chosen application,
    // the list scrolls to it once it is shown again, unless it was the last one scrolled to.
    if (selection == scrolledTo_ || rows.empty()) return;
    scrolledTo_ = selection;
    list_->scrollTo(rows_.index(rows.front()), QAbstractItemView::EnsureVisible);
}

void SidebarView::paintEvent(QPaintEvent*) {
    // Shows through behind the list as well, because its viewport does not fill its own
    // background.
    QPainter(this).fillRect(rect(), materialColor(Material::thin, appearanceFor(palette())));
}

}  // namespace corvanta
