/*
 * Lays out the result of a removal from a single RemovalCardContent value: header, failures with
 * their caption, up to two help panels, and the dismiss button. Each button carries a DialogAction
 * to perform, which runs the matching callback given by the card's creator. New content is not
 * patched in: setContent clears the rows and runs build again. The card itself starts no removal
 * and opens no settings.
 */
#include "app/dialogs/RemovalResultCard.h"

#include "app/dialogs/DialogFlows.h"
#include "app/dialogs/DialogParts.h"
#include "app/views/design/buttons/CVButton.h"
#include "app/views/design/text/ElidingLabel.h"
#include "app/views/design/text/PlainText.h"
#include "app/views/design/text/SymbolLabel.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvanta {
namespace {

constexpr const char* prefix = "card.removal";
// Height in pixels of the failure list once it scrolls; shorter lists take the height of their
// rows.
constexpr int failureScrollHeight = 120;

QWidget* header(const RemovalCardContent& content) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("card.removal.header"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Aligned to the top so that the mark stays beside the first line when the summary wraps or a
    // note follows it.
    row->addWidget(cardMark(content.mark, TextStyle::title3), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* summary = wrappingSentence(content.summary, {}, textFont(TextStyle::headline), SystemColors::primaryLabel());
    summary->setObjectName(QStringLiteral("card.removal.summary"));
    texts->addWidget(summary);
    if (content.backgroundNote) {
        auto* note =
            wrappingSentence(*content.backgroundNote, {}, textFont(TextStyle::caption), SystemColors::secondaryLabel());
        note->setObjectName(QStringLiteral("card.removal.backgroundNote"));
        texts->addWidget(note);
    }
    row->addLayout(texts, 1);
    return box;
}

// Returns the bare list for a few failures, or the same list inside a scroll area, so that a long
// list cannot stretch the card. The caller adds either one in the same way.
QWidget* failureList(const std::vector<RemovalFailureLine>& failures) {
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("card.removal.failures"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    for (const RemovalFailureLine& failure : failures) {
        auto* item = new QVBoxLayout;
        item->setSpacing(1);
        // Eliding in the middle keeps the start and the end of a long name readable; the tool tip
        // gives the whole path.
        auto* name = new ElidingLabel(qs(failure.name), textFont(TextStyle::caption, QFont::Bold),
                                      SystemColors::primaryLabel(), Qt::ElideMiddle);
        name->setToolTip(plainToolTip(qs(failure.path)));
        item->addWidget(name);
        item->addWidget(wrappingSentence(failure.reason, {failure.path, failure.name}, textFont(TextStyle::caption),
                                         SystemColors::secondaryLabel()));
        column->addLayout(item);
    }
    // The comparison is strict, so a list with exactly scrollingFailureCount failures already
    // scrolls.
    if (failures.size() < RemovalCardText::scrollingFailureCount) return list;
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("card.removal.failureScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The list takes the viewport's width, so the reasons wrap to it. That matters because the
    // horizontal bar is off and text running past the edge could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setFixedHeight(failureScrollHeight);
    // The scroll area takes ownership of the list here.
    scroll->setWidget(list);
    // Setting the widget turns its fill on; the card's material shows through instead.
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    return scroll;
}

// Makes a tinted panel with a title and a body. Its layout must stay a QVBoxLayout, because build
// casts it to that type without a check to add the buttons below the body.
QWidget* section(const char* name, qreal fillOpacity, const char* symbol, const char* title, const char* body) {
    auto* panel = new RoundedPanel(faded(CV::accent(), fillOpacity), 10);
    panel->setObjectName(QString::fromUtf8(name));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(symbolTitle(symbol, title, textFont(TextStyle::caption, QFont::Bold), SystemColors::primaryLabel()));
    column->addWidget(wrappingLabel(body, textFont(TextStyle::caption), SystemColors::secondaryLabel()));
    return panel;
}

}  // namespace

// The base class is constructed before content_ and actions_, so the lambda it receives must not
// run until both are set. For the same reason build is called in the body, where content_ is
// ready.
RemovalResultCard::RemovalResultCard(RemovalCardContent content, Actions actions, QWidget* parent)
    : CenteredDialogChrome([this] { perform(DialogAction::dismiss); }, parent),
      content_(std::move(content)),
      actions_(std::move(actions)) {
    setObjectName(QString::fromUtf8(prefix));
    build();
}

void RemovalResultCard::setContent(RemovalCardContent content) {
    // Equal content leaves the widgets alone, which keeps the failure list's scroll position and
    // the focus when the presenter sends the same value again.
    if (content == content_) return;
    content_ = std::move(content);
    clearContent();
    build();
}

void RemovalResultCard::perform(DialogAction action) const {
    switch (action) {
        case DialogAction::dismiss: run(actions_.dismiss); return;
        case DialogAction::retry: run(actions_.retry); return;
        case DialogAction::openFullDiskAccessSettings: run(actions_.openFullDiskAccessSettings); return;
        // Actions that this card has no callback for are ignored.
        default: return;
    }
}

// Adds rows in the order they appear on screen and expects an empty content layout; setContent
// calls clearContent first, otherwise the old rows would stay above the new ones.
void RemovalResultCard::build() {
    namespace Text = RemovalCardText;
    // The action is copied into the callback, because the button may be a temporary that is gone
    // long before the click.
    const auto bind = [this](const DialogButton& button, const std::string& name) {
        return dialogButton(button, name, [this, action = button.action] { perform(action); });
    };
    QVBoxLayout& rows = content();
    rows.addWidget(header(content_));
    if (!content_.failures.empty()) {
        rows.addWidget(failureList(content_.failures));
        // With failures but no caption in the content, the label is still added, with empty text.
        auto* caption = wrappingLabel(content_.caption.value_or(""), textFont(TextStyle::caption),
                                      SystemColors::tertiaryLabel());
        caption->setObjectName(QStringLiteral("card.removal.caption"));
        rows.addWidget(caption);
    }
    if (content_.fullDiskAccessSection) {
        auto* panel = section("card.removal.fullDiskAccess", 0.1, "lock.shield", Text::fullDiskAccessTitle,
                              Text::fullDiskAccessBody);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        buttons->addWidget(bind(Text::openFullDiskAccessButton(), "card.removal.fullDiskAccess"));
        // canRetry governs only the retry button. Without it the panel still explains the
        // permission and offers the settings button.
        if (content_.canRetry) buttons->addWidget(bind(Text::fullDiskAccessRetryButton(), "card.removal.fullDiskAccess"));
        buttons->addStretch(1);
        // layout() returns a plain QLayout, which has no addLayout; the cast relies on the column
        // that section made.
        static_cast<QVBoxLayout*>(panel->layout())->addLayout(buttons);
        rows.addWidget(panel);
    }
    if (content_.administratorSection) {
        auto* panel = section("card.removal.administrator", 0.12, "key.fill", Text::administratorTitle,
                              Text::administratorBody);
        // Qt passes a tool tip request up to the parent when a child has no tip of its own, so the
        // help also appears over the panel's texts.
        panel->setToolTip(QString::fromUtf8(Text::administratorHelp));
        if (content_.canRetry) {
            static_cast<QVBoxLayout*>(panel->layout())
                ->addWidget(bind(Text::administratorRetryButton(), "card.removal.administrator"), 0, Qt::AlignLeft);
        }
        rows.addWidget(panel);
    }
    rows.addWidget(buttonRow({Text::dismissButton()}, prefix, [this](DialogAction action) { perform(action); }, true));
}

}  // namespace corvanta
