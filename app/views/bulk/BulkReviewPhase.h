#pragma once

#include "app/model/AppModel.h"
#include "app/views/findings/FindingsView.h"

#include <QWidget>

namespace corvanta {

class AppIconLoader;
class BundleIconView;
class CVButton;
class CountChip;
class ElidingLabel;
class FindingsPaneContent;
class ModelChangeBridge;

// The review phase of bulk uninstall: a bar with where the pass stands, the count of removed apps,
// Skip and Finish or Cancel Bulk, over the findings of the application under review (or its analysis
// running). Keeps no state; re-reads the model on every `changed()` of the bridge.
class BulkReviewPhase : public QWidget {
    Q_OBJECT
public:
    BulkReviewPhase(AppModel& model, ModelChangeBridge& bridge, AppIconLoader& icons,
                    FindingsView::ModelFlows findings = {}, QWidget* parent = nullptr);

    FindingsPaneContent& content() const { return *content_; }

private:
    QWidget* buildBar();
    void refresh();

    AppModel& model_;
    AppIconLoader& icons_;
    BundleIconView* icon_ = nullptr;
    ElidingLabel* progress_ = nullptr;
    ElidingLabel* name_ = nullptr;
    CountChip* removed_ = nullptr;
    CVButton* skip_ = nullptr;
    CVButton* end_ = nullptr;
    FindingsPaneContent* content_;
};

}  // namespace corvanta
