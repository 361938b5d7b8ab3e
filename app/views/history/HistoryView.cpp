/*
 * Shows the uninstall history under a header with a clear button, switching between an empty-state
 * page and a scrolling list of rows. The constructor builds the frame once; refresh(), called at
 * its end and on each change signalled by the bridge, compares the model's records with those on
 * display and rebuilds the rows if they differ. The rows' callbacks hold record ids instead of
 * references, so they stay usable after the list is replaced. The set of open ids is kept here,
 * which lets a rebuilt row come back open.
 */
#include "app/views/history/HistoryView.h"

#include "app/dialogs/DialogParts.h"
#include "app/bridge/ModelChangeBridge.h"
#include "app/views/design/surfaces/CVBand.h"
#include "app/views/design/buttons/CVButton.h"
#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"
#include "app/views/design/text/TintedLabel.h"
#include "app/views/history/HistoryRecordRow.h"
#include "app/views/history/HistoryText.h"
#include "app/views/design/surfaces/HairlineDivider.h"
#include "app/views/design/surfaces/PaneStates.h"
#include "app/views/design/surfaces/ToolPaneHeader.h"

#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace corvanta {
namespace {

QString qs(const char* text) { return QString::fromUtf8(text); }

}  // namespace

HistoryView::HistoryView(AppModel& model, ModelChangeBridge& bridge, Flows flows, QWidget* parent)
    : QWidget(parent), model_(model), flows_(std::move(flows)) {
    setObjectName(QStringLiteral("history.view"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    clear_ = new CVButton({qs(HistoryText::clearTitle), HistoryText::clearSymbol, false}, CVSecondaryButtonStyle());
    clear_->setObjectName(QStringLiteral("history.clear"));
    clear_->setToolTip(qs(HistoryText::clearHelp));
    // Passes the request to the model and changes nothing here; the rows go once refresh() sees a
    // different list.
    connect(clear_, &QAbstractButton::clicked, this, [this] { model_.requestClearHistory(); });
    column->addWidget(toolPaneHeader({.objectPrefix = QStringLiteral("history"),
                                     .title = qs(HistoryText::title),
                                     .subtitle = qs(HistoryText::subtitle),
                                     .padding = 20,
                                     .trailing = clear_}));
    column->addWidget(new HairlineDivider);

    const std::string unreadable = unreadableDescription(model_.historyFileURL().path);
    // The unreadable state is read during construction alone, both for this band and for the
    // choice of empty page below. A later change in the model does not alter either.
    if (model_.historyFileUnreadable()) {
        // Once new records exist the notice stays above them.
        auto* text = wrappingSentence(unreadable, {model_.historyFileURL().path}, textFont(TextStyle::caption),
                                      SystemColors::primaryLabel());
        auto* band = new CVBand(CVBand::Kind::warning, text);
        band->setObjectName(QStringLiteral("history.unreadableBand"));
        // The band sits in a wrapper that carries the margins, so hiding the wrapper removes the
        // gap as well.
        unreadableBand_ = new QWidget;
        auto* margins = new QVBoxLayout(unreadableBand_);
        margins->setContentsMargins(16, 12, 16, 0);
        margins->addWidget(band);
        column->addWidget(unreadableBand_);
    }

    content_ = new QStackedWidget;
    if (model_.historyFileUnreadable()) {
        empty_ = new PaneEmptyState(HistoryText::unreadableTitle, HistoryText::unreadableSymbol, unreadable);
        empty_->setObjectName(QStringLiteral("history.unreadable"));
    } else {
        empty_ = new PaneEmptyState(HistoryText::emptyTitle, HistoryText::emptySymbol, HistoryText::emptyDescription);
        empty_->setObjectName(QStringLiteral("history.empty"));
    }
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("history.list"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_ = scroll;
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("history.rows"));
    rows_ = new QVBoxLayout(inner);
    rows_->setContentsMargins(8, 8, 8, 8);
    rows_->setSpacing(0);
    // The stretch pushes the rows to the top and must stay the last item: rebuildRows() inserts in
    // front of it and leaves it in place when clearing.
    rows_->addStretch(1);
    scroll->setWidget(inner);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which switches the widget's background filling on. With filling
    // off for both, the canvas colour painted by this view shows through.
    inner->setAutoFillBackground(false);
    content_->addWidget(empty_);
    content_->addWidget(list_);
    column->addWidget(content_, 1);

    connect(&bridge, &ModelChangeBridge::changed, this, &HistoryView::refresh);
    // Fills the view for the first time, so clear_, content_ and rows_ must exist by now.
    refresh();
}

void HistoryView::refresh() {
    auto records = model_.sharedHistoryRecords();
    // Model changes that leave the history alone end here, which spares the rows a rebuild and
    // keeps their built details.
    if (records == shownRecords_) return;
    // Must be replaced before rebuildRows(), because the loop there and the rows' lookups read
    // this member.
    shownRecords_ = std::move(records);
    clear_->setVisible(!shownRecords_->empty());
    content_->setCurrentWidget(shownRecords_->empty() ? empty_ : list_);
    // While the list is empty the band stays hidden, since the empty page then shows the same
    // text.
    if (unreadableBand_ != nullptr) unreadableBand_->setVisible(!shownRecords_->empty());
    rebuildRows();
}

void HistoryView::rebuildRows() {
    // Stops at one item, the stretch: three rows make a count of four, and three are taken out.
    while (rows_->count() > 1) {
        QLayoutItem* item = rows_->takeAt(0);
        if (QWidget* row = item->widget()) {
            // Deletion waits for the event loop, so a row stays valid if its own callback led
            // here; hiding it takes it off the screen meanwhile.
            row->hide();
            row->deleteLater();
        }
        // takeAt() hands over the layout item, which is separate from the widget and has to be
        // deleted here.
        delete item;
    }
    int at = 0;
    for (const auto& record : *shownRecords_) {
        HistoryRecordRow::Actions actions;
        // The id is copied because `record` refers into a list that may be replaced before the
        // callback runs.
        actions.expandedChanged = [this, id = record.id](bool expanded) {
            if (expanded) {
                expanded_.insert(id);
            } else {
                expanded_.erase(id);
            }
        };
        actions.deleteEntry = [this, id = record.id] { model_.deleteHistoryRecord(id); };
        actions.openLoginItems = [this] {
            if (flows_.openLoginItemsSettings) flows_.openLoginItemsSettings();
        };
        // By id in the list shown when the row opens: the one it was made from may be gone by then.
        auto shown = [this, id = record.id]() -> const UninstallRecord* {
            const auto found = std::ranges::find(*shownRecords_, id, &UninstallRecord::id);
            // Null tells the row to build no details. A found pointer refers into shownRecords_
            // and is good only until that list is replaced, so the row uses it at once and does
            // not keep it.
            return found == shownRecords_->end() ? nullptr : &*found;
        };
        // The growing index keeps the rows in list order above the stretch. A row whose id is in
        // expanded_ starts open and calls `shown` from its constructor.
        rows_->insertWidget(at++, new HistoryRecordRow(record, std::move(shown), expanded_.count(record.id) != 0,
                                                       std::move(actions)));
    }
}

// Finds the row by the object name its constructor derives from the record id; an unknown id
// changes nothing. The row then reports back through expandedChanged, which updates expanded_, so
// this method does not touch the set itself.
void HistoryView::setExpanded(const std::string& recordID, bool expanded) {
    for (auto* row : findChildren<HistoryRecordRow*>()) {
        if (row->objectName() == QStringLiteral("history.record.") + QString::fromStdString(recordID))
            row->setExpanded(expanded);
    }
}

void HistoryView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), CV::canvas().resolved(appearanceFor(palette())));
}

}  // namespace corvanta
