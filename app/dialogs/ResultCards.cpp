/*
 * Implements two cards that draw themselves from a content value: one with the mark beside a
 * message, one with the mark centred above a title and body. Both follow the same cycle: the
 * constructor builds, setContent clears and rebuilds on a real change, and perform turns a
 * button's action into a callback. The content's key names the widgets, so one class can serve
 * several notices.
 */
#include "app/dialogs/ResultCards.h"

#include "app/dialogs/DialogFlows.h"
#include "app/dialogs/DialogParts.h"
#include "app/views/design/text/SymbolLabel.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corvanta {
namespace {

constexpr int defaultSpacing = 8;

}  // namespace

SummaryResultCard::SummaryResultCard(SummaryCardContent content, Actions actions, QWidget* parent)
    : CenteredDialogChrome([this] { perform(DialogAction::dismiss); }, parent),
      content_(std::move(content)),
      actions_(std::move(actions)) {
    // The object name is set in build and not here, because it comes from the content's key and
    // has to follow it when the content changes.
    build();
}

void SummaryResultCard::setContent(SummaryCardContent content) {
    // An equal value is dropped, so repeated refreshes do not recreate the buttons or disturb the
    // focus.
    if (content == content_) return;
    content_ = std::move(content);
    clearContent();
    build();
}

// Actions other than these two do nothing on this card.
void SummaryResultCard::perform(DialogAction action) const {
    if (action == DialogAction::dismiss) run(actions_.dismiss);
    if (action == DialogAction::forceEmpty) run(actions_.forceEmpty);
}

void SummaryResultCard::build() {
    // Each part's name starts with this. A key of "sample", for example, gives "card.sample",
    // "card.sample.header" and "card.sample.message".
    const std::string prefix = "card." + content_.key;
    setObjectName(qs(prefix));
    auto* header = new QWidget;
    header->setObjectName(qs(prefix + ".header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(cardMark(content_.mark, TextStyle::title3), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    // The message is set in headline type unless the content asks for the callout style.
    auto* message = wrappingSentence(content_.message, content_.embedded,
                                     textFont(content_.calloutMessage ? TextStyle::callout : TextStyle::headline),
                                     SystemColors::primaryLabel());
    message->setObjectName(qs(prefix + ".message"));
    texts->addWidget(message);
    if (!content_.detailLines.empty()) {
        auto* lines = new QVBoxLayout;
        lines->setSpacing(3);
        for (const std::string& line : content_.detailLines) {
            lines->addWidget(
                wrappingSentence(line, content_.embedded, textFont(TextStyle::caption), SystemColors::secondaryLabel()));
        }
        texts->addLayout(lines);
    }
    row->addLayout(texts, 1);
    // content() is the layout inherited from the dialog frame, while content_ is this card's data.
    content().addWidget(header);
    content().addWidget(
        buttonRow(content_.buttons, prefix, [this](DialogAction action) { perform(action); }, true, defaultSpacing));
}

OfferCard::OfferCard(OfferCardContent content, Actions actions, QWidget* parent)
    : CenteredDialogChrome([this] { perform(DialogAction::dismiss); }, parent),
      content_(std::move(content)),
      actions_(std::move(actions)) {
    build();
}

void OfferCard::setContent(OfferCardContent content) {
    if (content == content_) return;
    content_ = std::move(content);
    clearContent();
    build();
}

void OfferCard::perform(DialogAction action) const {
    if (action == DialogAction::dismiss) run(actions_.dismiss);
    // Both actions mean accepting the offer, so they share one callback; what accepting does is
    // decided by whoever creates the card.
    if (action == DialogAction::review || action == DialogAction::update) run(actions_.accept);
}

void OfferCard::build() {
    const std::string prefix = "card." + content_.key;
    setObjectName(qs(prefix));
    auto* head = new QWidget;
    head->setObjectName(qs(prefix + ".head"));
    auto* column = new QVBoxLayout(head);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Centred, unlike the summary card's mark, since the title and body below it are centred too.
    column->addWidget(cardMark(content_.mark, TextStyle::largeTitle), 0, Qt::AlignHCenter);
    auto* title = wrappingSentence(content_.title, content_.embedded, textFont(TextStyle::headline),
                                   SystemColors::primaryLabel(), Qt::AlignHCenter);
    title->setObjectName(qs(prefix + ".title"));
    column->addWidget(title);
    auto* body = wrappingSentence(content_.body, content_.embedded, textFont(TextStyle::callout),
                                  SystemColors::secondaryLabel(), Qt::AlignHCenter);
    body->setObjectName(qs(prefix + ".body"));
    // This replaces the label's interaction flags and does not add to them, so the text can be
    // selected with the mouse but not with the keyboard.
    if (content_.selectableBody) body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(body);
    content().addWidget(head);
    // Trailing buttons stand 8 pixels apart, the others 12.
    content().addWidget(buttonRow(content_.buttons, prefix, [this](DialogAction action) { perform(action); },
                                  content_.trailingButtons, content_.trailingButtons ? defaultSpacing : 12));
}

}  // namespace corvanta
