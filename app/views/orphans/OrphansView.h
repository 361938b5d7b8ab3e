#pragma once

#include "app/model/AppModel.h"
#include "app/views/findings/FindingsView.h"

#include <QWidget>

namespace corvanta {

class FindingsPaneContent;
class ModelChangeBridge;
class OrphanGuidanceInfoButton;
class TintedLabel;

// The possible-orphans pane: a compact header with the count of findings and the guidance button,
// then the scan's progress, the findings of the model's possible-orphans snapshot, or that none were
// found. It starts no work; it re-reads the model on every `changed()` of the bridge.
class OrphansView : public QWidget {
    Q_OBJECT
public:
    OrphansView(AppModel& model, ModelChangeBridge& bridge, FindingsView::ModelFlows flows = {},
                QWidget* parent = nullptr);

    OrphanGuidanceInfoButton& infoButton() const { return *info_; }
    FindingsPaneContent& content() const { return *content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildHeader();
    void refresh();

    AppModel& model_;
    TintedLabel* count_ = nullptr;
    OrphanGuidanceInfoButton* info_ = nullptr;
    FindingsPaneContent* content_;
};

}  // namespace corvanta
