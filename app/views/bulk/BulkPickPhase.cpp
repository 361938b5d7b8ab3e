/*
 * Shows the list of apps to tick for a bulk pass, with Select All, Clear and a count above it and
 * the review button below. The widgets keep no selection of their own: clicks change the model,
 * the bridge signals the change, and refresh copies the model's state back into rows, buttons and
 * count. Rows are rebuilt just when the candidate apps differ from those shown.
 */
#include "app/views/bulk/BulkPickPhase.h"

#include "app/bridge/ModelChangeBridge.h"
#include "app/views/bulk/BulkPickRow.h"
#include "app/views/bulk/BulkText.h"
#include "app/views/design/buttons/CVButton.h"
#include "app/views/design/surfaces/HairlineDivider.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"
#include "app/views/design/text/TintedLabel.h"
#include "app/views/design/surfaces/ToolPaneHeader.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvanta {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A null help leaves the tooltip unset, as for the review button, whose tooltip depends on the
// count and is set in refresh.
CVButton* button(const char* title, const char* objectName, const char* help, ButtonStyle style,
                 std::string symbol = {}) {
    auto* made = new CVButton({title, std::move(symbol), false}, std::move(style));
    made->setObjectName(QString::fromLatin1(objectName));
    if (help != nullptr) made->setToolTip(help);
    return made;
}

}  // namespace

BulkPickPhase::BulkPickPhase(AppModel& model, ModelChangeBridge& bridge, AppIconLoader& icons, QWidget* parent)
    : QWidget(parent), model_(model), icons_(icons) {
    setObjectName(QStringLiteral("bulk.pick"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(new HairlineDivider);

    auto* listBox = new QWidget;
    listBox->setObjectName(QStringLiteral("bulk.list"));
    list_ = new QVBoxLayout(listBox);
    list_->setContentsMargins(0, 6, 0, 6);
    list_->setSpacing(0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(listBox);
    // setWidget switches the list's own fill on; the pane's canvas shows through instead.
    scroll->viewport()->setAutoFillBackground(false);
    listBox->setAutoFillBackground(false);
    // The stretch of 1 gives the list the spare height, while the header and the bottom bar keep
    // theirs.
    column->addWidget(scroll, 1);

    column->addWidget(new HairlineDivider);
    column->addWidget(buildBottomBar());
    connect(&bridge, &ModelChangeBridge::changed, this, &BulkPickPhase::refresh);
    // The signal reports later changes only, so the first fill is done by hand. It must come last,
    // because refresh uses the list, the buttons and the count label made above.
    refresh();
}

QWidget* BulkPickPhase::buildHeader() {
    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    selectAll_ = button(BulkText::selectAll, "bulk.selectAll", BulkText::selectAllHelp, CVSecondaryButtonStyle());
    // The selection is replaced as a whole, computed at the click from the model's present ticks
    // and candidates, so a change since the last refresh is not lost.
    connect(selectAll_, &QAbstractButton::clicked, this, [this] {
        model_.selectBulkApps(
            BulkText::selectingAll(model_.bulkSelectedAppIDs(), BulkText::candidates(model_.applications())));
    });
    controls->addWidget(selectAll_);
    clear_ = button(BulkText::clear, "bulk.clear", BulkText::clearHelp, CVSecondaryButtonStyle());
    // An empty selection unticks everything.
    connect(clear_, &QAbstractButton::clicked, this, [this] { model_.selectBulkApps({}); });
    controls->addWidget(clear_);
    // Pushes the count to the right edge, away from the two buttons.
    controls->addStretch(1);
    count_ = plainLabel({}, textFont(TextStyle::caption), SystemColors::secondaryLabel());
    count_->setObjectName(QStringLiteral("bulk.count"));
    controls->addWidget(count_);
    return toolPaneHeader({.objectPrefix = QStringLiteral("bulk"),
                           .title = BulkText::title,
                           .subtitle = BulkText::subtitle,
                           .padding = 20,
                           .below = controls});
}

QWidget* BulkPickPhase::buildBottomBar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("bulk.bottomBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 12, 12, 12);
    row->addStretch(1);
    // Starts with the title for zero apps; refresh sets the real one before the constructor
    // returns.
    review_ = button(BulkText::reviewTitle(0).c_str(), "bulk.review", nullptr, CVPrimaryButtonStyle(),
                     BulkText::reviewSymbol);
    connect(review_, &QAbstractButton::clicked, this, &BulkPickPhase::startReview);
    row->addWidget(review_);
    return bar;
}

void BulkPickPhase::refresh() {
    const auto candidates = BulkText::candidates(model_.applications());
    // A mere tick leaves the candidates equal, so the existing row widgets stay and just their
    // check marks change.
    if (candidates != shownCandidates_) {
        shownCandidates_ = candidates;
        rebuildRows();
    }
    const auto& ticked = model_.bulkSelectedAppIDs();
    // Sets each row from the model, including the row just clicked, so a tick the model did not
    // accept is taken back.
    for (BulkPickRow* row : rows_) row->setChecked(ticked.contains(row->app().url));
    // Counts the model's ticks and not the checked rows; label, Clear and review button all follow
    // this one number.
    const std::size_t count = ticked.size();
    selectAll_->setEnabled(BulkText::selectAllEnabled(candidates.size()));
    clear_->setEnabled(BulkText::clearEnabled(count));
    count_->setText(qs(BulkText::countText(count)));
    review_->setLabel({qs(BulkText::reviewTitle(count)), BulkText::reviewSymbol, false});
    // Depends on the model's work as well as on the count, so the button can change state without
    // any tick changing.
    review_->setEnabled(BulkText::reviewEnabled(count, model_.isWorking()));
    review_->setToolTip(qs(BulkText::reviewHelp(count)));
}

void BulkPickPhase::rebuildRows() {
    // Deleting a widget also takes its item out of the layout, so the loop below finds what is
    // left, the stretch at the end. Without that loop each rebuild would add another stretch.
    for (BulkPickRow* row : rows_) delete row;
    rows_.clear();
    while (QLayoutItem* item = list_->takeAt(0)) delete item;
    for (const auto& app : shownCandidates_) {
        // The URL is copied into the callback, because shownCandidates_ is replaced at the next
        // change of the list. The click goes to the model, and the row's new state comes back
        // through refresh.
        auto* row = new BulkPickRow(app, icons_, false,
                                    [this, url = app.url] { model_.toggleBulkApp(url); });
        list_->addWidget(row);
        rows_.push_back(row);
    }
    // Keeps a short list at the top instead of spreading its rows over the height.
    list_->addStretch(1);
}

// Reads the ticks at the moment of the click and passes the model a copy as a list, so the review
// does not depend on the selection set staying unchanged while it starts.
void BulkPickPhase::startReview() {
    const auto& ticked = model_.bulkSelectedAppIDs();
    model_.startBulkReview(std::vector<FileURL>(ticked.begin(), ticked.end()));
}

}  // namespace corvanta
