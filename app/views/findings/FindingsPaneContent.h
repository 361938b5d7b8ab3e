#pragma once

#include "app/model/AppModel.h"
#include "app/views/design/surfaces/PaneStates.h"
#include "app/views/findings/FindingsView.h"
#include "kit/records/AnalysisSnapshot.h"

#include <QWidget>

#include <string>

namespace corvanta {

class ModelChangeBridge;

// The part of a tool pane below its header: a labelled progress, the findings list of an analysis, or
// an empty state. The findings list is kept while the same kind of content stays, so its sort order
// and scroll position survive a newer analysis.
class FindingsPaneContent : public QWidget {
    Q_OBJECT
public:
    struct Texts {
        std::string objectPrefix;  // "orphans" names the parts "orphans.progress", "orphans.empty"
        std::string progressLabel;
        std::string emptyTitle{};
        std::string emptySymbol{};
        std::string emptyDescription{};
    };

    FindingsPaneContent(AppModel& model, ModelChangeBridge& bridge, Texts texts, bool showsBackgroundComponents,
                        FindingsView::ModelFlows flows = {}, QWidget* parent = nullptr);

    // `snapshot` is needed only for `findings`.
    void show(PaneContent content, const AnalysisSnapshot* snapshot);
    void setProgressLabel(std::string label);
    FindingsView* findingsView() const { return findings_; }

private:
    void replace(QWidget* shown);

    AppModel& model_;
    ModelChangeBridge& bridge_;
    Texts texts_;
    bool showsBackgroundComponents_;
    FindingsView::ModelFlows flows_;
    std::optional<PaneContent> content_;
    QWidget* shown_ = nullptr;
    FindingsView* findings_ = nullptr;
    PaneProgress* progress_ = nullptr;
};

}  // namespace corvanta
