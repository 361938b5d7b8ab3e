#pragma once

#include "app/model/AppModel.h"
#include "app/views/findings/FindingsView.h"
#include "kit/records/InstalledApplication.h"

#include <QWidget>

class QVBoxLayout;

namespace corvanta {

class AppIconLoader;
class AppIconView;
class CVButton;
class ModelChangeBridge;

// The pane of one installed application: a header card with its identity, the explanation button
// (the model's transparency sheet) and Analyze, and below it the findings of this application's analysis or what happens next. Re-reads the
// model on every `changed()` of the bridge.
class AppDetailView : public QWidget {
    Q_OBJECT
public:
    AppDetailView(AppModel& model, ModelChangeBridge& bridge, InstalledApplication app, AppIconLoader& icons,
                  FindingsView::ModelFlows flows = {}, QWidget* parent = nullptr);
    FindingsView* findingsView() const { return findings_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildHeader();
    void refresh();

    AppModel& model_;
    ModelChangeBridge& bridge_;
    InstalledApplication app_;
    AppIconLoader& icons_;
    AppIconView* icon_ = nullptr;
    FindingsView::ModelFlows flows_;
    CVButton* analyze_ = nullptr;
    QVBoxLayout* lower_ = nullptr;
    QWidget* emptyState_ = nullptr;
    FindingsView* findings_ = nullptr;
};

}  // namespace corvanta
