/*
 * Lays a status bar over the findings pane and fills both from the model. Building creates the
 * widgets once; refresh then rewrites their texts, visibility and enabled state from the queue,
 * the selected application and the snapshot each time the bridge reports a change. The buttons
 * change no widget themselves: they call the model, and the view follows with the next refresh.
 */
#include "app/views/bulk/BulkReviewPhase.h"

#include "app/bridge/ModelChangeBridge.h"
#include "app/views/bulk/BulkText.h"
#include "app/views/design/buttons/CVButton.h"
#include "app/views/design/surfaces/CountChip.h"
#include "app/views/design/surfaces/HairlineDivider.h"
#include "app/views/design/text/SentenceText.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"
#include "app/views/design/text/ElidingLabel.h"
#include "app/views/findings/FindingsPaneContent.h"
#include "app/views/icons/BundleIconView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corvanta {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

BulkReviewPhase::BulkReviewPhase(AppModel& model, ModelChangeBridge& bridge, AppIconLoader& icons,
                                 FindingsView::ModelFlows findings, QWidget* parent)
    : QWidget(parent), model_(model), icons_(icons),
      content_(new FindingsPaneContent(model, bridge, {"bulk.analysis", {}}, true, std::move(findings))) {
    setObjectName(QStringLiteral("bulk.reviewPhase"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // buildBar has to run before the first refresh, which writes to the icon, labels, chip and
    // buttons through pointers that are null until then.
    column->addWidget(buildBar());
    column->addWidget(new HairlineDivider);
    column->addWidget(content_, 1);
    connect(&bridge, &ModelChangeBridge::changed, this, &BulkReviewPhase::refresh);
    refresh();
}

QWidget* BulkReviewPhase::buildBar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("bulk.bar"));
    bar->setToolTip(BulkText::barHelp);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    icon_ = new BundleIconView(icons_, 32);
    icon_->setObjectName(QStringLiteral("bulk.icon"));
    row->addWidget(icon_);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Both lines hold the name: they end in "…" before they push the chip or the buttons aside.
    progress_ = new ElidingLabel({}, textFont(TextStyle::caption), SystemColors::secondaryLabel(), Qt::ElideRight);
    progress_->setObjectName(QStringLiteral("bulk.progress"));
    texts->addWidget(progress_);
    name_ = new ElidingLabel({}, textFont(TextStyle::headline), SystemColors::primaryLabel(), Qt::ElideRight);
    name_->setObjectName(QStringLiteral("bulk.appName"));
    texts->addWidget(name_);
    row->addLayout(texts);

    removed_ = new CountChip(CV::okWord(), SystemColors::green());
    removed_->setObjectName(QStringLiteral("bulk.removed"));
    removed_->setToolTip(BulkText::removedHelp);
    row->addWidget(removed_);
    // The stretch takes the spare width, which keeps Skip and the end button at the right edge
    // whether or not the chip is shown.
    row->addStretch(1);

    skip_ = new CVButton({BulkText::skip, BulkText::skipSymbol, false}, CVSecondaryButtonStyle());
    skip_->setObjectName(QStringLiteral("bulk.skip"));
    connect(skip_, &QAbstractButton::clicked, this, [this] {
        // The stash names no application, so it depends on what the model holds at the time of the
        // call and has to come before the pass moves on.
        model_.stashCurrentBulkSelection();
        model_.bulkAdvance();
    });
    row->addWidget(skip_);
    end_ = new CVButton({qs(BulkText::endTitle(std::nullopt)), BulkText::endSymbol, false}, CVSecondaryButtonStyle());
    end_->setObjectName(QStringLiteral("bulk.end"));
    // Finish and Cancel Bulk are the same action; refresh changes just the wording, according to
    // the place in the queue.
    connect(end_, &QAbstractButton::clicked, this, [this] { model_.finishBulk(); });
    row->addWidget(end_);
    return bar;
}

void BulkReviewPhase::refresh() {
    const auto& queue = model_.bulkQueue();
    const auto current = model_.selectedApplication();
    // With no application selected the name and the icon path become empty strings, so the rest of
    // the refresh needs no separate branch.
    const std::string name = current ? current->name : std::string();
    icon_->setBundle(current ? qs(current->url.path) : QString());
    progress_->setText(qs(model_.bulkProgressText()));
    name_->setText(qs(name));
    // The chip is hidden, not shown as a zero, until something is confirmed; two confirmed
    // applications give "2 removed".
    const auto chip = BulkText::removedChip(queue);
    removed_->setText(qs(chip.value_or("")));
    removed_->setVisible(chip.has_value());
    const bool isWorking = model_.isWorking();
    // Both buttons are locked while the model is working, so the pass cannot be advanced or ended
    // from this bar in the middle of an operation.
    skip_->setEnabled(!isWorking);
    skip_->setToolTip(sentenceToolTip(BulkText::skipHelp(name), {name}));
    end_->setLabel({qs(BulkText::endTitle(queue)), BulkText::endSymbol, false});
    end_->setEnabled(!isWorking);
    end_->setToolTip(qs(BulkText::endHelp(queue)));

    content_->setProgressLabel(laidOutSentence(BulkText::analyzingLabel(name), {name}).toStdString());
    const auto& snapshot = model_.snapshot();
    // A true result implies that the snapshot has a value, which the dereference below relies on.
    // After an advance, a snapshot still belonging to the previous application fails the test and
    // the progress pane is shown instead.
    if (BulkText::showsFindings(snapshot, current)) {
        content_->show(PaneContent::findings, &*snapshot);
    } else {
        content_->show(PaneContent::progress, nullptr);
    }
}

}  // namespace corvanta
