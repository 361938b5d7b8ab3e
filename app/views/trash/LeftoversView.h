#pragma once

#include "app/model/AppModel.h"
#include "app/views/trash/LeftoversText.h"
#include "app/views/trash/LeftoversSelection.h"
#include "kit/trash/LeftoverArranger.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QMenu;
class QStackedWidget;

namespace corvanta {

class CVButton;
class LeftoversListModel;
class LeftoversListView;
class ModelChangeBridge;
class SymbolButton;
class TintedLabel;
class TrashSearchField;

// The Trash manager: every item of the user's Trash folders, searched, sorted and selected here, then
// put back or deleted through the model. Sort, direction, search and selection are this view's own;
// the rows and every action are the model's. It re-reads the model on every `changed()` of the
// bridge and touches no file itself.
class LeftoversView : public QWidget {
    Q_OBJECT
public:
    // What the pane asks of the system besides the model.
    struct SystemServices {
        // Opens a URL (the Full Disk Access settings); empty: the desktop's opener.
        std::function<void(const std::string&)> openURL;
    };

    LeftoversView(AppModel& model, ModelChangeBridge& bridge, SystemServices services = {},
                  QWidget* parent = nullptr);
    ~LeftoversView() override;

    LeftoversContent shownContent() const { return shownContent_; }
    const LeftoversSelection& selection() const { return selection_; }
    // The shown rows and the selected ones among them, copied, in display order.
    std::vector<LeftoverRow> arranged() const;
    std::vector<LeftoverRow> selectedRows() const;
    LeftoversListView& list() const { return *list_; }
    QMenu& sortMenu() const { return *sortMenu_; }

    // What the controls do, also for tests.
    void clickRow(int row, Qt::KeyboardModifiers modifiers);
    void toggleRow(int row);
    void chooseSortKey(LeftoverSortKey key);
    void flipSortDirection();
    void setSearchText(const QString& text);
    void toggleSelectAll();
    void putBack();
    void requestDelete();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildAccessDenied();
    QWidget* buildManager();
    QWidget* buildControlBar();
    QWidget* buildNoMatch();
    QWidget* buildActionBar();
    void refresh();
    void rearrange();
    void showManager();
    void showSelection();
    void scanIfNotScanned();
    QWidget* page(LeftoversContent content) const;

    AppModel& model_;
    SystemServices services_;
    LeftoverSortKey sortKey_ = LeftoverSortKey::size;
    LeftoverSortDirection sortDirection_ = LeftoverSortDirection::descending;
    std::string searchText_;
    LeftoversSelection selection_;

    std::shared_ptr<const LeftoversScanState> shownState_ = std::make_shared<const LeftoversScanState>();
    bool arrangementDue_ = false;  // the list still shows rows of an earlier state
    LeftoversContent shownContent_ = LeftoversContent::notScanned;
    bool scanRequested_ = false;

    QStackedWidget* content_;
    QWidget* progress_;
    QWidget* blank_;
    QWidget* accessDenied_;
    QWidget* empty_;
    QWidget* manager_;
    TintedLabel* summary_;
    CVButton* selectToggle_;
    CVButton* sortButton_;
    QMenu* sortMenu_;
    SymbolButton* directionToggle_;
    TrashSearchField* search_;
    QStackedWidget* listArea_;
    LeftoversListModel* listModel_;
    LeftoversListView* list_;
    QWidget* noMatch_;
    TintedLabel* selectionSummary_;
    CVButton* putBack_;
    CVButton* delete_;
};

}  // namespace corvanta
