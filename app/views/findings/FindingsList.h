#pragma once

#include "app/views/findings/FindingGroups.h"

#include <QAbstractScrollArea>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace corvanta {

class FindingRow;

// The findings under their category headers. Rows are built only for the part on screen, so a list
// of thousands of findings scrolls as lightly as a short one. The list holds no selection of its own:
// it shows the set it is given and reports ticks through `onToggle`. Reused wherever findings are listed.
class FindingsList : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const FileFinding&)> onToggle;
        // Offered on background-item rows only; empty: no row offers it.
        std::function<void(const FileFinding&)> onTurnOff;
    };

    explicit FindingsList(Actions actions, QWidget* parent = nullptr);

    // New groups (after an analysis or a sort): rows are rebuilt, expansion is kept by finding id.
    void setGroups(std::vector<FindingGroup> groups);
    void setSelection(std::set<std::string> selectedIDs);
    // Opens or closes a finding's evidence, as a click on its row does.
    void setExpanded(const std::string& findingID, bool expanded);
    const std::vector<FindingGroup>& groups() const { return groups_; }

    // The total height of every header and row at the current width.
    int contentHeight() const;
    // Rows and headers now built (those on screen), in list order.
    std::vector<QWidget*> builtEntries() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    struct Entry {
        int group;
        int finding;  // -1 for the group's header
    };

    void rebuildEntries();
    void measure();
    int entryHeight(const Entry& entry) const;
    void layoutVisible();
    QWidget* build(const Entry& entry);
    void clearBuilt();

    Actions actions_;
    std::vector<FindingGroup> groups_;
    std::set<std::string> selected_;
    std::set<std::string> expanded_;
    std::vector<Entry> entries_;
    std::vector<int> offsets_;  // top of each entry; one more for the end
    std::map<std::string, int> expandedHeights_;
    int headerHeight_ = 0;
    int rowHeight_ = 0;
    int turnOffRowHeight_ = 0;
    std::map<std::size_t, QWidget*> built_;
};

}  // namespace corvanta
