/*
 * Builds the first-launch sheet as one column, a scrollable upper part over a hairline and a
 * footer button, and keeps the sheet exactly as high as that column asks for. The box around the
 * upper part gets its limit from the screen, and a change in the box's height leads back to
 * fitHeight(). A separate helper object waits until both window and sheet are visible, then
 * enlarges the window by the frame that WelcomeWindowFit works out. A click on the button goes
 * straight to the function the caller passed in.
 */
#include "app/dialogs/onboarding/OnboardingView.h"

#include "app/dialogs/onboarding/FinderRightClickCard.h"
#include "app/dialogs/onboarding/WelcomeWindowFit.h"
#include "app/views/design/buttons/CVButton.h"
#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/surfaces/CappedHeightBox.h"
#include "app/views/design/surfaces/HairlineDivider.h"
#include "app/views/design/surfaces/HeightLimit.h"
#include "app/views/design/text/SymbolLabel.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace corvanta {
namespace {

struct Guarantee {
    // Becomes part of the row's object name, so 2 gives "onboarding.guarantee.2"; the ids have to
    // stay distinct. The order on screen comes from the array, not from this number.
    int id;
    const char* icon;
    const char* title;
    const char* detail;
};

constexpr Guarantee guarantees[] = {
    {0, "eye", "Read-only analysis",
     "Inspecting an app changes nothing on disk. You see the evidence before anything moves."},
    {1, "trash", "Trash-first and recoverable",
     "Uninstalling moves items to the macOS Trash and keeps them recoverable. Permanent removal only happens in the "
     "Trash tool, on items you have already trashed and explicitly confirm."},
    {2, "checkmark.square", "You are always in control",
     "Selection starts empty and every removal is confirmed. Nothing is ticked for you."},
    {3, "lock.shield", "Private by design",
     "No account, no telemetry, no data collection - everything stays on your Mac. Corvanta reaches the internet "
     "only to check for updates."},
};

// Sets margins and spacing explicitly because a new Qt layout otherwise takes both from the
// platform style.
QVBoxLayout* column(QWidget* owner, int spacing, QMargins margins) {
    auto* stack = new QVBoxLayout(owner);
    stack->setContentsMargins(margins);
    stack->setSpacing(spacing);
    return stack;
}

TintedLabel* wrapping(TintedLabel* label) {
    label->setWordWrap(true);
    return label;
}

QWidget* guaranteeRow(const Guarantee& guarantee) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("onboarding.guarantee.%1").arg(guarantee.id));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto* icon = new SymbolLabel(guarantee.icon, textFont(TextStyle::headline));
    icon->setTint({CV::accent(), CV::accent()});
    // A fixed width keeps the texts of all rows on one left edge, however wide each symbol is.
    icon->setFixedWidth(24);
    icon->setToolTip(QString::fromUtf8(guarantee.title));
    line->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QWidget;
    auto* stack = column(texts, 2, {});
    stack->addWidget(plainLabel(QString::fromUtf8(guarantee.title), textFont(TextStyle::headline),
                                SystemColors::primaryLabel()));
    stack->addWidget(wrapping(plainLabel(QString::fromUtf8(guarantee.detail), textFont(TextStyle::callout),
                                         SystemColors::secondaryLabel())));
    // The stretch gives the texts all the width that is left: 520 for the sheet, less 24 on each
    // side, less 24 for the icon and 12 of spacing, is 436 while no scroll bar takes room.
    line->addWidget(texts, 1);
    return row;
}

}  // namespace

OnboardingView::OnboardingView(FinderRightClickFlows finderRightClick, std::function<void()> onGetStarted,
                               std::optional<int> maxUpperHeight, QWidget* parent)
    : QWidget(parent), maxUpperHeight_(maxUpperHeight) {
    setObjectName(QStringLiteral("onboarding"));
    setFixedWidth(sheetWidth);
    auto* stack = column(this, 0, {});
    // The card has to exist before buildUpper() runs, which puts it into its layout and so gives
    // it a parent.
    card_ = new FinderRightClickCard(std::move(finderRightClick));
    upper_ = new CappedHeightBox(buildUpper(), sheetWidth, QStringLiteral("onboarding.scroll"));
    stack->addWidget(upper_);
    connect(upper_, &CappedHeightBox::heightChanged, this, &OnboardingView::fitHeight);
    stack->addWidget(new HairlineDivider);

    auto* footer = new QWidget;
    auto* line = new QHBoxLayout(footer);
    line->setContentsMargins(16, 16, 16, 16);
    line->addStretch(1);
    getStarted_ = new CVButton({QStringLiteral("Get Started"), "", false}, CVPrimaryButtonStyle());
    getStarted_->setObjectName(QStringLiteral("onboarding.getStarted"));
    getStarted_->setToolTip(QStringLiteral("Close this introduction and start using Corvanta."));
    // The function is moved into the connection and may be empty; a click then does nothing.
    connect(getStarted_, &QAbstractButton::clicked, this, [onGetStarted = std::move(onGetStarted)] {
        if (onGetStarted) onGetStarted();
    });
    line->addWidget(getStarted_);
    stack->addWidget(footer);
    // The sheet opens with the keyboard on its default button.
    setFocusProxy(getStarted_);
    // Comes last because the height is taken from the whole layout, footer included.
    fitUpper();
}

QWidget* OnboardingView::buildUpper() {
    auto* upper = new QWidget;
    upper->setObjectName(QStringLiteral("onboarding.upper"));
    auto* stack = column(upper, 0, {});

    auto* header = new QWidget;
    auto* headerStack = column(header, 8, {24, 16, 24, 0});
    auto* shield = new SymbolLabel("checkmark.shield", systemFont(40));
    shield->setTint({CV::accent(), CV::accent()});
    headerStack->addWidget(shield, 0, Qt::AlignHCenter);
    headerStack->addWidget(plainLabel(QStringLiteral("Welcome to Corvanta"), textFont(TextStyle::title2, QFont::Bold),
                                      SystemColors::primaryLabel()),
                           0, Qt::AlignHCenter);
    auto* promise = wrapping(plainLabel(QStringLiteral("A surgical uninstaller that provably cannot cost you your data."),
                                        textFont(TextStyle::body), SystemColors::secondaryLabel()));
    promise->setAlignment(Qt::AlignHCenter);
    headerStack->addWidget(promise);
    stack->addWidget(header);

    auto* rows = new QWidget;
    auto* rowStack = column(rows, 10, {24, 16, 24, 0});
    for (const Guarantee& guarantee : guarantees) rowStack->addWidget(guaranteeRow(guarantee));
    stack->addWidget(rows);

    auto* cardBox = new QWidget;
    column(cardBox, 0, {24, 12, 24, 16})->addWidget(card_);
    stack->addWidget(cardBox);
    return upper;
}

// Uses the screen the sheet is on, or the primary screen when Qt reports none. With no screen at
// all the available height stays empty, and heightLimit() has only the fixed cap and the allowance
// to go by.
int OnboardingView::upperHeightLimit() const {
    const QScreen* shown = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    const std::optional<int> available =
        shown != nullptr ? std::optional<int>(shown->availableGeometry().height()) : std::nullopt;
    return heightLimit(maxUpperHeight_, available, upperAllowance);
}

bool OnboardingView::upperScrolls() const { return upper_->scrolls(); }

// Sets the limit before the box measures itself again. fitHeight() is called directly as well as
// through heightChanged, so the sheet is sized even when the box reports no change.
void OnboardingView::fitUpper() {
    upper_->setLimit(upperHeightLimit());
    upper_->refit();
    fitHeight();
}

void OnboardingView::fitHeight() {
    setFixedHeight(layout()->totalSizeHint().height());
}

// The constructor measured before the sheet was on screen; the screen and the text sizes can
// differ by now, so everything is fitted again on each show.
void OnboardingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fitUpper();
}

// The sheet is the parent, so this object and its pending timers go away with it. The host is held
// as a plain pointer and must outlive the sheet.
WelcomeWindowRoom::WelcomeWindowRoom(QWidget* host, QWidget* sheet) : QObject(sheet), host_(host), sheet_(sheet) {
    QTimer::singleShot(0, this, [this] { check(0); });
}

void WelcomeWindowRoom::check(int attempt) {
    QWidget* window = host_->window();
    if (!window->isVisible() || !sheet_->isVisible()) {
        // Attempts count from 0, so attempt 20 is the last one that looks; if either widget is
        // still hidden then, the window keeps its size.
        if (attempt < lastAttempt) QTimer::singleShot(100, this, [this, attempt] { check(attempt + 1); });
        return;
    }
    const QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    // Includes the title bar, as the visible area must hold the whole window and not just its
    // content.
    const QRect frame = window->frameGeometry();
    const auto grown =
        WelcomeWindowFit::grownFrame(frame, host_->height(), sheet_->height(), screen->availableGeometry());
    if (!grown) return;
    window->move(grown->topLeft());
    // resize() takes the size without the title bar, so only the growth is added. With a frame of
    // 628, a window height of 600 and a grown frame of 700, the new height is 600 + 700 - 628 =
    // 672.
    window->resize(window->width(), window->height() + grown->height() - frame.height());
}

}  // namespace corvanta
