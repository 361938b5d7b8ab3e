#pragma once

#include "app/dialogs/CardText.h"
#include "app/dialogs/CenteredDialogChrome.h"

#include <functional>

namespace corvanta {

// The put-back, delete and turn-off result cards: a mark, the message with any lines under it, and
// "Done" (Return) with, on the delete card, "Force Empty". The scrim dismisses.
class SummaryResultCard : public CenteredDialogChrome {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> dismiss;
        std::function<void()> forceEmpty;
    };

    SummaryResultCard(SummaryCardContent content, Actions actions, QWidget* parent = nullptr);

    const SummaryCardContent& shownContent() const { return content_; }
    void setContent(SummaryCardContent content);

private:
    void build();
    void perform(DialogAction action) const;

    SummaryCardContent content_;
    Actions actions_;
};

// The sentinel and Homebrew offer cards and the Homebrew result card: a mark, a title, a body and
// the buttons. The scrim dismisses.
class OfferCard : public CenteredDialogChrome {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> dismiss;
        std::function<void()> accept;  // "Review" or "Update Homebrew…"
    };

    OfferCard(OfferCardContent content, Actions actions, QWidget* parent = nullptr);

    const OfferCardContent& shownContent() const { return content_; }
    void setContent(OfferCardContent content);

private:
    void build();
    void perform(DialogAction action) const;

    OfferCardContent content_;
    Actions actions_;
};

}  // namespace corvanta
