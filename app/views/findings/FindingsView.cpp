/*
 * Lays out the top bands, sort bar, list and control bar in one column and keeps them in step with
 * the model along two paths. regroup() sorts the stored snapshot's findings into groups for the
 * list and then calls refresh(); refresh() alone re-reads selection, running services and busy
 * state without building new groups. User actions travel the other way, from the child widgets'
 * callbacks into the model or the host's flows. Those callbacks update no widget themselves: the
 * display follows when the bridge signals a change.
 */
#include "app/views/findings/FindingsView.h"

#include "app/bridge/ModelChangeBridge.h"
#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/tokens/Materials.h"
#include "app/views/findings/FindingGroups.h"
#include "app/views/findings/FindingsControlRow.h"
#include "app/views/findings/FindingsControls.h"
#include "app/views/findings/FindingsList.h"
#include "app/views/findings/FindingsSortBar.h"
#include "app/views/findings/FindingsTopBands.h"

#include <QPainter>
#include <QVBoxLayout>

namespace corvanta {
namespace {

// The control bar: a hairline on top, the thin material behind.
class ControlBar : public QWidget {
public:
    explicit ControlBar(QWidget* row) {
        auto* column = new QVBoxLayout(this);
        // The top margin of 1 keeps the row off the pixel line where paintEvent draws the
        // hairline.
        column->setContentsMargins(0, 1, 0, 0);
        column->setSpacing(0);
        column->addWidget(row);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Appearance appearance = appearanceFor(palette());
        QPainter painter(this);
        // The material goes down first because it covers the whole rectangle and would otherwise
        // hide the hairline.
        painter.fillRect(rect(), materialColor(Material::thin, appearance));
        painter.fillRect(QRect(0, 0, width(), 1), CV::hairline().resolved(appearance));
    }
};

// The box has no parent yet: the caller must put it into a layout, which then takes ownership. The
// content becomes the box's child in the same way.
QWidget* padded(QWidget* content, int horizontal, int bottom) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(horizontal, 0, horizontal, bottom);
    column->addWidget(content);
    return box;
}

}  // namespace

FindingsView::FindingsView(AppModel& model, ModelChangeBridge& bridge, AnalysisSnapshot snapshot,
                           bool showsBackgroundComponents, ModelFlows flows, QWidget* parent)
    : QWidget(parent), model_(model), flows_(std::move(flows)), snapshot_(std::move(snapshot)),
      showsBackgroundComponents_(showsBackgroundComponents) {
    setObjectName(QStringLiteral("findingsView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    topBands_ = new FindingsTopBands;
    column->addWidget(padded(topBands_, 24, 12));
    // The callback reaches list_ and controls_, which are created further down, so it must not run
    // before the constructor has set them.
    sortBar_ = new FindingsSortBar([this] { regroup(); });
    column->addWidget(padded(sortBar_, 24, 8));

    FindingsList::Actions listActions;
    listActions.onToggle = [this](const FileFinding& finding) { toggle(finding); };
    listActions.onTurnOff = [this](const FileFinding& finding) { turnOff(finding); };
    list_ = new FindingsList(std::move(listActions));
    column->addWidget(list_, 1);

    FindingsControlRow::Actions actions;
    actions.selectSafe = [this] { model_.selectRecommended(); };
    actions.selectLikelySafe = [this] { model_.selectLikelySafe(); };
    actions.selectAll = [this] { model_.selectAllRemovable(); };
    actions.clear = [this] { model_.clearFindingSelection(); };
    actions.reset = [this] {
        // Checked at the moment of the click, since the host may pass no flow and calling an empty
        // std::function throws.
        if (flows_.requestResetToDefaults) flows_.requestResetToDefaults();
    };
    actions.moveToTrash = [this] { moveToTrash(); };
    controls_ = new FindingsControlRow(std::move(actions));
    controlBar_ = new ControlBar(controls_);
    column->addWidget(controlBar_);

    connect(&bridge, &ModelChangeBridge::changed, this, &FindingsView::refresh);
    // Gives the widgets their first content. It comes last because it uses the bands, the sort
    // bar, the list and the controls.
    regroup();
}

void FindingsView::setSnapshot(AnalysisSnapshot snapshot) {
    snapshot_ = std::move(snapshot);
    regroup();
}

void FindingsView::toggle(const FileFinding& finding) {
    model_.toggleFinding(finding.id);
}

void FindingsView::regroup() {
    list_->setGroups(sortedFindingGroups(snapshot_.findings, sortBar_->sortKey(), sortBar_->sortDirection()));
    // Follows setGroups so that the model's selection is applied to the new groups.
    refresh();
}

void FindingsView::refresh() {
    topBands_->show(TopBandsInput::of(snapshot_, showsBackgroundComponents_, model_.runningBackgroundServiceIDs(),
                                      model_.homebrewCaskToken()));
    list_->setSelection(model_.selectedFindingIDs());
    // The running flag and the selectable counts come from the snapshot, so they change with
    // setSnapshot(), while the selected count and the busy flag are read from the model on each
    // refresh. The reset control needs both a callback and a true answer from it: with no
    // callback, && stops before the call and the flag is false.
    const FindingsControlInput input{
        .isApplicationRunning = snapshot_.isApplicationRunning,
        .safeSelectableCount = safeSelectableCount(snapshot_.findings),
        .likelySafeSelectableCount = likelySafeSelectableCount(snapshot_.findings),
        .hasRemovableFinding = hasRemovableFinding(snapshot_.findings),
        .selectedCount = model_.selectedFindingIDs().size(),
        .isWorking = model_.isWorking(),
        .showsResetToDefaults = flows_.showsResetToDefaultsControl && flows_.showsResetToDefaultsControl(),
    };
    controls_->show(findingsControls(input), ReclaimableSpace::label(model_.selectedFindings()));
}

void FindingsView::moveToTrash() { model_.requestTrashConfirmation(); }

void FindingsView::turnOff(const FileFinding& finding) {
    model_.requestNeutralizeBackgroundItem(finding);
}

void FindingsView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), CV::canvas().resolved(appearanceFor(palette())));
}

}  // namespace corvanta
