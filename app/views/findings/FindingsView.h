#pragma once

#include "app/model/AppModel.h"
#include "kit/records/AnalysisSnapshot.h"
#include "kit/analysis/FindingSort.h"

#include <QWidget>

#include <functional>

namespace corvanta {

class FindingsControlRow;
class FindingsList;
class FindingsSortBar;
class FindingsTopBands;
class ModelChangeBridge;

// An analysis for review: the top bands, the sort bar, the findings by category, and the control row.
// The selection is the model's; this view keeps only its sort order. It re-reads the model on every
// `changed()` of the bridge; nothing here touches the disk, Move to Trash only raises the confirmation.
class FindingsView : public QWidget {
    Q_OBJECT
public:
    // The model's reset-to-defaults flow, passed in by the host until the model offers it itself.
    // Without it Reset… stays hidden.
    struct ModelFlows {
        std::function<bool()> showsResetToDefaultsControl;
        std::function<void()> requestResetToDefaults;
    };

    FindingsView(AppModel& model, ModelChangeBridge& bridge, AnalysisSnapshot snapshot,
                 bool showsBackgroundComponents, ModelFlows flows = {}, QWidget* parent = nullptr);

    // A newer analysis to list; the sort order stays.
    void setSnapshot(AnalysisSnapshot snapshot);
    const AnalysisSnapshot& snapshot() const { return snapshot_; }
    FindingsSortBar& sortBar() const { return *sortBar_; }
    FindingsList& list() const { return *list_; }

    void toggle(const FileFinding& finding);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void regroup();
    void refresh();
    void moveToTrash();
    void turnOff(const FileFinding& finding);

    AppModel& model_;
    ModelFlows flows_;
    AnalysisSnapshot snapshot_;
    bool showsBackgroundComponents_;
    FindingsTopBands* topBands_;
    FindingsSortBar* sortBar_;
    FindingsList* list_;
    QWidget* controlBar_;
    FindingsControlRow* controls_;
};

}  // namespace corvanta
