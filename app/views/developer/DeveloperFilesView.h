#pragma once

#include "app/model/AppModel.h"
#include "app/views/findings/FindingsView.h"

#include <QWidget>

namespace corvanta {

class FindingsPaneContent;
class ModelChangeBridge;

// The developer files pane: a header with its explanation, then the scan's progress, the findings of
// the model's developer files snapshot (also when empty), or that nothing was found. It starts no
// work; it re-reads the model on every `changed()` of the bridge.
class DeveloperFilesView : public QWidget {
    Q_OBJECT
public:
    DeveloperFilesView(AppModel& model, ModelChangeBridge& bridge, FindingsView::ModelFlows flows = {},
                       QWidget* parent = nullptr);

    FindingsPaneContent& content() const { return *content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppModel& model_;
    FindingsPaneContent* content_;
};

}  // namespace corvanta
