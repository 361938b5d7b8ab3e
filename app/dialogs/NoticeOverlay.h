#pragma once

#include "app/dialogs/CenteredDialogChrome.h"
#include "app/dialogs/DialogFlows.h"
#include "app/model/results/CVNotice.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace corvanta {

class AppModel;
class ModelChangeBridge;

// Shows the card of the model's active notice, one at a time, with the actions that clear or follow
// it up; nothing while there is none. It follows the model: a new notice replaces the card, a
// changed value updates it. Keys go to the card; clicks within the desktop's double-click interval of
// a card's appearance do nothing.
class NoticeOverlay : public QWidget {
    Q_OBJECT
public:
    NoticeOverlay(AppModel& model, ModelChangeBridge& bridge, DialogFlows flows, QWidget* parent = nullptr);

    std::optional<CVNotice> shownNotice() const { return shown_; }
    CenteredDialogChrome* card() const { return card_; }

    // The card's actions, as its buttons run them.
    void dismiss(CVNotice notice);
    void retryRemoval();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    CenteredDialogChrome* buildCard(CVNotice notice);
    bool updateCard(CVNotice notice);

    AppModel& model_;
    DialogFlows flows_;
    std::optional<CVNotice> shown_;
    QPointer<CenteredDialogChrome> card_;
};

}  // namespace corvanta
