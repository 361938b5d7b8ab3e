/*
 * Builds the guidance text and the button that opens it. The button holds the latest summary: a
 * popover gets it when opened, and one already open is handed each new summary. The popover's
 * heading and explanation are built once, while its bullet block is thrown away and rebuilt when
 * the summary changes. At most one popover is open per button, tracked by a pointer that the
 * popover's own callback clears.
 */
#include "app/views/orphans/OrphanGuidancePopover.h"

#include "app/views/design/surfaces/AnchoredPopover.h"
#include "app/views/design/buttons/CVButton.h"
#include "app/views/design/surfaces/HairlineDivider.h"
#include "app/views/design/text/SymbolLabel.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"
#include "app/views/orphans/OrphansText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corvanta {
namespace {

constexpr int padding = 16;
constexpr int bulletSpacing = 6;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The popover is laid out outside any layout that would ask for heights at its width, so each
// wrapped text takes its height for the width it has here.
TintedLabel* wrapped(const std::string& text, TextStyle style, int width) {
    auto* label = plainLabel(qs(text), textFont(style), SystemColors::secondaryLabel());
    label->setWordWrap(true);
    label->setFixedWidth(width);
    label->setFixedHeight(label->heightForWidth(width));
    return label;
}

// The width inside the padding on both sides: 380 - 2 * 16 = 348.
int textWidth() { return OrphansText::guidanceWidth - 2 * padding; }

QWidget* buildPoints(const std::vector<std::string>& points) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("orphans.guidance.points"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new HairlineDivider);
    for (const auto& point : points) {
        auto* row = new QHBoxLayout;
        row->setSpacing(bulletSpacing);
        auto* bullet = plainLabel(QStringLiteral("•"), textFont(TextStyle::caption), SystemColors::secondaryLabel());
        row->addWidget(bullet, 0, Qt::AlignTop);
        // The text gets what the bullet and the gap leave of the row. With a bullet 5 wide that is
        // 348 - 5 - 6 = 337; a wider label would not fit the popover's fixed width.
        auto* text = wrapped(point, TextStyle::caption, textWidth() - bullet->sizeHint().width() - bulletSpacing);
        text->setObjectName(QStringLiteral("orphans.guidance.point"));
        row->addWidget(text, 1);
        column->addLayout(row);
    }
    return box;
}

}  // namespace

OrphanGuidancePopover::OrphanGuidancePopover(std::optional<OrphanGuidanceSummary> summary, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("orphans.guidance"));
    setFixedWidth(OrphansText::guidanceWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(8);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    auto* bulb = new SymbolLabel(OrphansText::guidanceSymbol, textFont(TextStyle::headline));
    bulb->setTint(SystemColors::secondaryLabel());
    heading->addWidget(bulb);
    heading->addWidget(plainLabel(OrphansText::title, textFont(TextStyle::headline), SystemColors::primaryLabel()), 1);
    column->addLayout(heading);
    column->addWidget(wrapped(OrphansText::guidanceExplanation, TextStyle::callout, textWidth()));
    setSummary(std::move(summary));
}

void OrphanGuidancePopover::setSummary(std::optional<OrphanGuidanceSummary> summary) {
    // An equal summary is skipped only when bullets exist. The constructor's call with no summary
    // equals the initial member, yet passes on harmlessly and ends with no points.
    if (points_ != nullptr && summary == summary_) return;
    summary_ = std::move(summary);
    // Deleting the old block also takes it out of the layout. The pointer is cleared before the
    // early return below, so a summary without points leaves no dangling pointer for the next
    // call.
    delete points_;
    points_ = nullptr;
    const auto points = OrphansText::guidancePoints(summary_);
    if (points.empty()) return;
    points_ = buildPoints(points);
    layout()->addWidget(points_);
}

OrphanGuidanceInfoButton::OrphanGuidanceInfoButton(std::optional<OrphanGuidanceSummary> summary, QWidget* parent)
    : QWidget(parent), summary_(std::move(summary)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* button = new CVButton({OrphansText::infoHelp, OrphansText::infoSymbol, true}, CVGhostIconButtonStyle(26));
    button->setObjectName(QStringLiteral("orphans.info"));
    button->setToolTip(OrphansText::infoHelp);
    connect(button, &QAbstractButton::clicked, this, &OrphanGuidanceInfoButton::showPopover);
    row->addWidget(button);
    button_ = button;
}

// The popover's callback captures this button, so the popover must not outlive it. Deleting null
// is fine when none is open.
OrphanGuidanceInfoButton::~OrphanGuidanceInfoButton() { delete popover_; }

void OrphanGuidanceInfoButton::setSummary(std::optional<OrphanGuidanceSummary> summary) {
    summary_ = std::move(summary);
    // The cast holds because showPopover is the only place that creates the popover, and it gives
    // it an OrphanGuidancePopover as content.
    if (popover_ != nullptr) static_cast<OrphanGuidancePopover*>(popover_->content())->setSummary(summary_);
}

void OrphanGuidanceInfoButton::showPopover() {
    if (popover_ != nullptr) return;
    // The callback resets the pointer, which lets the next click open a new popover; until then
    // further clicks do nothing.
    popover_ = new AnchoredPopover(button_, new OrphanGuidancePopover(summary_), [this] { popover_ = nullptr; });
}

QWidget* OrphanGuidanceInfoButton::popover() const { return popover_ != nullptr ? popover_->content() : nullptr; }

}  // namespace corvanta
