#pragma once

#include "app/model/AppModel.h"
#include "app/views/findings/FindingsView.h"
#include "app/views/sidebar/AppIconProvider.h"

#include <QWidget>

class QLabel;

namespace corvanta {

class CVButton;
class CountChip;
class FindingsPaneContent;
class ModelChangeBridge;
class TintedLabel;

// The review phase of bulk uninstall: a bar with where the pass stands, the count of removed apps,
// Skip and Finish or Cancel Bulk, over the findings of the application under review (or its analysis
// running). Keeps no state; re-reads the model on every `changed()` of the bridge.
class BulkReviewPhase : public QWidget {
    Q_OBJECT
public:
    BulkReviewPhase(AppModel& model, ModelChangeBridge& bridge, FindingsView::ModelFlows findings = {},
                    QWidget* parent = nullptr);

    FindingsPaneContent& content() const { return *content_; }

private:
    QWidget* buildBar();
    void refresh();

    AppModel& model_;
    AppIconProvider icons_{32};
    QLabel* icon_ = nullptr;
    TintedLabel* progress_ = nullptr;
    TintedLabel* name_ = nullptr;
    CountChip* removed_ = nullptr;
    CVButton* skip_ = nullptr;
    CVButton* end_ = nullptr;
    FindingsPaneContent* content_;
    std::optional<FileURL> shownIcon_;
};

}  // namespace corvanta
