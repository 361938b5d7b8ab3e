/*
 * Builds a page with the findings widgets stacked from top to bottom: badges, top bands, sort bar,
 * grouped list and control row. One fixture snapshot feeds the bands, the list and the space
 * label, so they describe the same application. The page starts in its resting state;
 * enterFindingsGalleryStates then finds the list by object name and adds the hovered and expanded
 * rows.
 */
#include "tests/app/kit/FindingsGallery.h"

#include "app/views/design/surfaces/CVBadge.h"
#include "app/views/design/surfaces/ConfidenceBadge.h"
#include "app/views/findings/FindingGroups.h"
#include "app/views/findings/FindingRow.h"
#include "app/views/findings/FindingsControlRow.h"
#include "app/views/findings/FindingsList.h"
#include "app/views/findings/FindingsSortBar.h"
#include "app/views/findings/FindingsTopBands.h"
#include "testing/FindingsFixture.h"
#include "tests/app/kit/Rendering.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corvanta {
namespace {

// Shows one badge for each confidence and a filled one after them. The closing stretch takes the
// spare width, so the badges keep their natural size at the left.
QWidget* badges() {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    for (const auto confidence : allFindingConfidences) line->addWidget(new ConfidenceBadge(confidence));
    line->addWidget(new CVBadge("Filled", AppearanceColor{CV::accent(), CV::accent()}, {}, true));
    line->addStretch(1);
    return row;
}

}  // namespace

std::unique_ptr<QWidget> buildFindingsGallery() {
    auto page = std::make_unique<QWidget>();
    page->setMinimumSize(980, 1180);
    auto* column = new QVBoxLayout(page.get());
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addWidget(badges());

    auto snapshot = testing::detailFixtureSnapshot(true);
    // The guidance is added before the findings are grouped, so the list receives it too. The page
    // indexes findings 0 to 2, so the fixture has to provide at least three.
    snapshot.findings[1].evidence.push_back(
        {"G1", EvidenceKind::reviewGuidance, "Caches are rebuilt by the app when it next runs.", 0});
    auto* bands = new FindingsTopBands;
    bands->show(TopBandsInput::of(snapshot, true, {"com.example.editor.agent"}, "editor"));
    column->addWidget(bands);
    column->addWidget(new FindingsSortBar({}));

    FindingsList::Actions actions;
    // The callbacks do nothing, as the page is only looked at.
    actions.onToggle = [](const FileFinding&) {};
    actions.onTurnOff = [](const FileFinding&) {};
    auto* list = new FindingsList(actions);
    // enterFindingsGalleryStates searches for this exact name; the two strings must stay the same.
    list->setObjectName(QStringLiteral("gallery.list"));
    list->setMinimumHeight(560);
    list->setGroups(cvGroupedFindings(snapshot.findings));
    // The selection is findings 0 and 2. The control row below repeats it by hand, as a selected
    // count of 2 and as the space label for the same two, so a change here has to be made there as
    // well.
    list->setSelection({snapshot.findings[0].id, snapshot.findings[2].id});
    column->addWidget(list, 1);

    auto* controls = new FindingsControlRow({});
    controls->show(findingsControls({.safeSelectableCount = 2, .hasRemovableFinding = true, .selectedCount = 2,
                                     .showsResetToDefaults = true}),
                   ReclaimableSpace::label({snapshot.findings[0], snapshot.findings[2]}));
    column->addWidget(controls);
    return page;
}

void enterFindingsGalleryStates(QWidget& gallery) {
    // The result is used without a check, so the widget passed in must be a page from
    // buildFindingsGallery.
    auto* list = gallery.findChild<FindingsList*>(QStringLiteral("gallery.list"));
    // The rows are gathered first, so that expanding one does not alter the list's entries while
    // they are being walked. Entries that are not finding rows give a null cast and are passed
    // over.
    std::vector<FindingRow*> rows;
    for (QWidget* widget : list->builtEntries())
        if (auto* row = qobject_cast<FindingRow*>(widget)) rows.push_back(row);
    for (FindingRow* row : rows) {
        // Application support rows are hovered and cache rows expanded, so the two states appear
        // on different rows of one picture.
        if (row->finding().kind == FindingKind::applicationSupport) hover(*row);
        if (row->finding().kind == FindingKind::cache) list->setExpanded(row->finding().id, true);
    }
}

}  // namespace corvanta
