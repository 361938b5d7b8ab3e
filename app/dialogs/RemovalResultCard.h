#pragma once

#include "app/dialogs/CenteredDialogChrome.h"
#include "app/dialogs/CardText.h"

#include <functional>

namespace corvanta {

// The end of one removal: what moved, what could not and why, and what the user can do about it.
// It holds no state: the presenter gives the outcome and the actions. Escape and the scrim dismiss.
class RemovalResultCard : public CenteredDialogChrome {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> dismiss;
        std::function<void()> retry;
        std::function<void()> openFullDiskAccessSettings;
    };

    RemovalResultCard(RemovalCardContent content, Actions actions, QWidget* parent = nullptr);

    const RemovalCardContent& shownContent() const { return content_; }
    void setContent(RemovalCardContent content);

private:
    void build();
    void perform(DialogAction action) const;

    RemovalCardContent content_;
    Actions actions_;
};

}  // namespace corvanta
