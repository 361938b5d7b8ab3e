/*
 * Shows grouped findings as one scrolling list in which widgets exist just for the part on screen.
 * Groups are flattened into entries, a header followed by its rows, and a running sum of their
 * heights gives each entry its top. A change of groups, expansion or size recomputes that table
 * and then lays out the visible part, while scrolling only does the layout. Built widgets are
 * keyed by entry index, so they must be discarded whenever an index may come to mean another
 * finding.
 */
#include "app/views/findings/FindingsList.h"

#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/text/SectionHeaderLabel.h"
#include "app/views/findings/FindingRow.h"

#include <QPainter>
#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace corvanta {
namespace {

constexpr int listInset = 10;
constexpr int headerTopPadding = 8;
constexpr int headerInset = 10;

QString qs(const std::string& text) { return QString::fromStdString(text); }

bool offersTurnOff(const FileFinding& finding, const FindingsList::Actions& actions) {
    return finding.kind == FindingKind::backgroundItem && actions.onTurnOff != nullptr;
}

// Gives a row used for measuring the same button as a real row, with a callback that does nothing.
// The callback must not be empty, since an empty one means that turning off is not offered.
FindingRow::Actions noActions(bool turnOff) {
    FindingRow::Actions actions;
    if (turnOff) actions.onTurnOff = [] {};
    return actions;
}

}  // namespace

FindingsList::FindingsList(Actions actions, QWidget* parent) : QAbstractScrollArea(parent), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("findingsList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(20);
    measure();
}

void FindingsList::measure() {
    // The gap above a header counts as part of its entry height, so layoutVisible takes it off
    // again when it places the label.
    headerHeight_ = SectionHeaderLabel("Caches", QStringLiteral("1"), QStringLiteral("help")).sizeHint().height() +
                    headerTopPadding;
    // Every collapsed row has one of two heights: with or without the turn-off button.
    FileFinding sample;
    sample.byteCount = 1;
    sample.evidence.push_back({"", EvidenceKind::requiresAdministrator, "", 0});
    rowHeight_ = FindingRow(sample, false, false, noActions(false)).sizeHint().height();
    turnOffRowHeight_ = FindingRow(sample, false, false, noActions(true)).sizeHint().height();
}

void FindingsList::setGroups(std::vector<FindingGroup> groups) {
    groups_ = std::move(groups);
    // Must come before the rebuild: index 5 may be a different finding in the new groups, and
    // layoutVisible would keep the old widget for it.
    clearBuilt();
    rebuildEntries();
    layoutVisible();
}

void FindingsList::setSelection(std::set<std::string> selectedIDs) {
    // Rows built later read this set in build, so only the rows that exist now have to be told.
    // Headers fail the cast below and are passed over.
    selected_ = std::move(selectedIDs);
    for (const auto& [index, widget] : built_)
        if (auto* row = qobject_cast<FindingRow*>(widget)) row->setSelected(selected_.count(row->finding().id) > 0);
}

// Called from outside and by a row's own onExpandedChanged. The id stays in the set when the row
// is scrolled away or the groups are replaced, so the finding comes back open.
void FindingsList::setExpanded(const std::string& findingID, bool expanded) {
    if (expanded)
        expanded_.insert(findingID);
    else
        expanded_.erase(findingID);
    for (const auto& [index, widget] : built_)
        if (auto* row = qobject_cast<FindingRow*>(widget); row && row->finding().id == findingID)
            row->setExpanded(expanded);
    // Opening a row changes heights but neither the number nor the order of entries, so built
    // widgets keep their indexes and are merely moved.
    rebuildEntries();
    layoutVisible();
}

int FindingsList::contentHeight() const { return offsets_.empty() ? 0 : offsets_.back(); }

std::vector<QWidget*> FindingsList::builtEntries() const {
    std::vector<QWidget*> widgets;
    for (const auto& [index, widget] : built_) widgets.push_back(widget);
    return widgets;
}

// An expanded finding's height is looked up by id, so rebuildEntries has to fill expandedHeights_
// before it adds up the offsets.
int FindingsList::entryHeight(const Entry& entry) const {
    if (entry.finding < 0) return headerHeight_;
    const FileFinding& finding = groups_[std::size_t(entry.group)].findings[std::size_t(entry.finding)];
    if (const auto expanded = expandedHeights_.find(finding.id); expanded != expandedHeights_.end())
        return expanded->second;
    return offersTurnOff(finding, actions_) ? turnOffRowHeight_ : rowHeight_;
}

void FindingsList::rebuildEntries() {
    entries_.clear();
    for (int group = 0; group < int(groups_.size()); ++group) {
        entries_.push_back({group, -1});
        for (int finding = 0; finding < int(groups_[std::size_t(group)].findings.size()); ++finding)
            entries_.push_back({group, finding});
    }
    // Expanded rows are measured at the current width; the others share the collapsed heights.
    const int width = std::max(1, viewport()->width() - 2 * listInset);
    expandedHeights_.clear();
    for (const auto& entry : entries_) {
        if (entry.finding < 0) continue;
        const FileFinding& finding = groups_[std::size_t(entry.group)].findings[std::size_t(entry.finding)];
        if (expanded_.count(finding.id) == 0) continue;
        // A throwaway row, opened and with matching buttons, is asked for its height. This costs
        // one widget per expanded finding on each rebuild, and nothing for collapsed ones.
        FindingRow probe(finding, false, true, noActions(offersTurnOff(finding, actions_)));
        expandedHeights_[finding.id] = probe.heightForWidth(width);
    }
    // With a header of 30 and two rows of 40 the offsets are 0, 30, 70, 110: entry i reaches from
    // offsets_[i] to offsets_[i + 1]. An empty list keeps the single 0.
    offsets_.assign(1, 0);
    offsets_.reserve(entries_.size() + 1);
    for (const auto& entry : entries_) offsets_.push_back(offsets_.back() + entryHeight(entry));
    verticalScrollBar()->setPageStep(viewport()->height());
    // The range is set last because shrinking it can move the scroll value, which calls
    // scrollContentsBy and so layoutVisible, and that needs finished offsets.
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - viewport()->height()));
}

QWidget* FindingsList::build(const Entry& entry) {
    const FindingGroup& group = groups_[std::size_t(entry.group)];
    if (entry.finding < 0) {
        const auto help = cvGroupTooltip(group.id);
        auto* header = new SectionHeaderLabel(qs(group.id), qs(groupSummary(group)),
                                              help ? std::optional<QString>(qs(*help)) : std::nullopt, viewport());
        header->setObjectName(QStringLiteral("findingsList.header"));
        return header;
    }
    const FileFinding& finding = group.findings[std::size_t(entry.finding)];
    FindingRow::Actions rowActions;
    // The finding is captured by value: the reference points into groups_, which setGroups may
    // replace while the row still waits for its deferred deletion.
    rowActions.onToggle = [this, finding] {
        if (actions_.onToggle) actions_.onToggle(finding);
    };
    if (offersTurnOff(finding, actions_)) rowActions.onTurnOff = [this, finding] { actions_.onTurnOff(finding); };
    rowActions.onExpandedChanged = [this, id = finding.id](bool expanded) { setExpanded(id, expanded); };
    return new FindingRow(finding, selected_.count(finding.id) > 0, expanded_.count(finding.id) > 0,
                          std::move(rowActions), viewport());
}

void FindingsList::layoutVisible() {
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    // Finds the first offset beyond the top edge; the entry before it covers that edge. With
    // offsets 0, 30, 70, 110 and top 30 this is position 2, so begin is 1 and the header that ends
    // exactly at 30 is left out.
    const auto first = std::upper_bound(offsets_.begin(), offsets_.end(), top);
    std::size_t begin = first == offsets_.begin() ? 0 : std::size_t(first - offsets_.begin()) - 1;
    std::size_t end = begin;
    while (end < entries_.size() && offsets_[end] < bottom) ++end;

    for (auto it = built_.begin(); it != built_.end();) {
        if (it->first < begin || it->first >= end) {
            // A row may be gone from view while its own click is still being handled.
            it->second->hide();
            it->second->deleteLater();
            it = built_.erase(it);
        } else {
            ++it;
        }
    }
    const int width = viewport()->width() - 2 * listInset;
    for (std::size_t index = begin; index < end; ++index) {
        // Indexing the map adds a null slot for an entry not yet built, and the reference lets
        // build fill that slot in place.
        QWidget*& widget = built_[index];
        if (widget == nullptr) widget = build(entries_[index]);
        const int y = offsets_[index] - top;
        const int height = offsets_[index + 1] - offsets_[index];
        if (entries_[index].finding < 0)
            widget->setGeometry(listInset + headerInset, y + headerTopPadding, width - 2 * headerInset,
                                height - headerTopPadding);
        else
            widget->setGeometry(listInset, y, width, height);
        widget->show();
    }
}

void FindingsList::clearBuilt() {
    for (const auto& [index, widget] : built_) {
        // Hidden at once, because deleteLater frees the widget only after control returns to the
        // event loop and it would otherwise stay visible over the new rows.
        widget->hide();
        widget->deleteLater();
    }
    built_.clear();
}

void FindingsList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The width decides the heights of expanded rows and the viewport height decides the scroll
    // range, so a resize needs the full rebuild and not just a layout.
    rebuildEntries();
    layoutVisible();
}

// The deltas are ignored: positions are worked out afresh from the scroll value, so no rounding or
// missed step can add up.
void FindingsList::scrollContentsBy(int, int) { layoutVisible(); }

bool FindingsList::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Paint) {
        QPainter painter(viewport());
        // The colour is resolved at each paint from the current palette, so a change of appearance
        // needs no stored state.
        painter.fillRect(viewport()->rect(), CV::canvas().resolved(appearanceFor(palette())));
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

}  // namespace corvanta
