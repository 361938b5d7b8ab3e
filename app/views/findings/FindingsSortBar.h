#pragma once

#include "kit/analysis/FindingSort.h"

#include <QWidget>

#include <functional>

class QMenu;

namespace corvanta {

class CVButton;
class SymbolButton;

// The sort menu and the direction toggle. It keeps the list's sort state, which starts at Recommended,
// descending; choosing a key (again, too) gives it its default direction. `onChanged` follows every change.
class FindingsSortBar : public QWidget {
    Q_OBJECT
public:
    explicit FindingsSortBar(std::function<void()> onChanged, QWidget* parent = nullptr);

    FindingSortKey sortKey() const { return key_; }
    FindingSortDirection sortDirection() const { return direction_; }
    void choose(FindingSortKey key);
    void flipDirection();
    QMenu* menu() const { return menu_; }

private:
    void showState();

    std::function<void()> onChanged_;
    FindingSortKey key_ = FindingSortKey::recommended;
    FindingSortDirection direction_ = FindingSortDirection::descending;
    CVButton* menuButton_;
    QMenu* menu_;
    SymbolButton* directionToggle_;
};

}  // namespace corvanta
