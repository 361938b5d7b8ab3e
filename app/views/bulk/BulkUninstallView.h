#pragma once

#include "app/model/AppModel.h"
#include "app/views/findings/FindingsView.h"

#include <QWidget>

namespace corvanta {

class AppIconLoader;
class ModelChangeBridge;

// The bulk uninstall pane: the pick phase while no pass runs, the review phase while one does. Each
// change of phase builds the phase anew, so a pass always starts and ends on a fresh view.
class BulkUninstallView : public QWidget {
    Q_OBJECT
public:
    BulkUninstallView(AppModel& model, ModelChangeBridge& bridge, AppIconLoader& icons,
                      FindingsView::ModelFlows findings = {}, QWidget* parent = nullptr);

    QWidget* phase() const { return phase_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppModel& model_;
    ModelChangeBridge& bridge_;
    AppIconLoader& icons_;
    FindingsView::ModelFlows findings_;
    QWidget* phase_ = nullptr;
    bool showsReview_ = false;
};

}  // namespace corvanta
