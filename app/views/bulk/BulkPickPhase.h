#pragma once

#include "app/model/AppModel.h"

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace corvanta {

class AppIconLoader;
class BulkPickRow;
class CVButton;
class ModelChangeBridge;
class TintedLabel;

// The first phase of bulk uninstall: every application that is not a system application with its
// tick box, "Select All" and "Clear", the count of ticked ones and the button that starts the review
// pass. The ticks are the model's; this view re-reads them on every `changed()` of the bridge.
class BulkPickPhase : public QWidget {
    Q_OBJECT
public:
    BulkPickPhase(AppModel& model, ModelChangeBridge& bridge, AppIconLoader& icons, QWidget* parent = nullptr);

    const std::vector<BulkPickRow*>& rows() const { return rows_; }

private:
    QWidget* buildHeader();
    QWidget* buildBottomBar();
    void refresh();
    void rebuildRows();
    void startReview();

    AppModel& model_;
    AppIconLoader& icons_;
    CVButton* selectAll_ = nullptr;
    CVButton* clear_ = nullptr;
    TintedLabel* count_ = nullptr;
    CVButton* review_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    std::vector<InstalledApplication> shownCandidates_;
    std::vector<BulkPickRow*> rows_;
};

}  // namespace corvanta
