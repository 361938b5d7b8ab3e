/*
 * Shows a card that explains the Finder menu item and offers to open System Settings, or marks the
 * item as on. The state comes from the checkEnabled callback, which is asked when the card is
 * shown, when the application becomes active and after a click on the button. Each answer goes to
 * present, which switches between the "On" label and the button with its instruction. Until an
 * answer arrives the card looks switched off.
 */
#include "app/dialogs/onboarding/FinderRightClickCard.h"

#include "app/views/design/buttons/ApplicationActivation.h"
#include "app/views/design/buttons/CVButton.h"
#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/text/MarkedTextLabel.h"
#include "app/views/design/surfaces/RoundedEdge.h"
#include "app/views/design/text/SymbolLabel.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

namespace corvanta {
namespace {

constexpr qreal cornerRadius = 10;

// Returned without a parent; the card's layout adopts it.
QWidget* onLabel() {
    auto* label = new QWidget;
    label->setObjectName(QStringLiteral("finderRightClick.on"));
    label->setToolTip(QStringLiteral("The Finder right-click item is turned on."));
    auto* line = new QHBoxLayout(label);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(3);
    const QFont font = textFont(TextStyle::caption, QFont::DemiBold);
    auto* mark = new SymbolLabel("checkmark.circle.fill", font);
    mark->setTint(CV::okWord());
    line->addWidget(mark);
    line->addWidget(plainLabel(QStringLiteral("On"), font, CV::okWord()));
    return label;
}

}  // namespace

FinderRightClickCard::FinderRightClickCard(FinderRightClickFlows flows, QWidget* parent)
    : QWidget(parent), flows_(std::move(flows)) {
    setObjectName(QStringLiteral("finderRightClick"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(16, 16, 16, 16);
    line->setSpacing(12);
    auto* symbol = new SymbolLabel("contextualmenu.and.cursorarrow", systemFont(22));
    symbol->setTint({CV::accent(), CV::accent()});
    // The fixed width puts the texts' left edge at 16 + 28 + 12 = 56 pixels, whatever the width of
    // the glyph.
    symbol->setFixedWidth(28);
    symbol->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    line->addWidget(symbol, 0, Qt::AlignTop);

    auto* texts = new QWidget;
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(plainLabel(QStringLiteral("Right-click any app to uninstall"), textFont(TextStyle::headline),
                                   SystemColors::primaryLabel()));
    // Kept as a member, like the button and the instruction below, because present shows and hides
    // it.
    onLabel_ = onLabel();
    titleRow->addWidget(onLabel_);
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    auto* description = plainLabel(QStringLiteral("Adds an \u201CUninstall with Corvanta\u201D item to Finder\u2019s "
                                                  "right-click menu. It opens the read-only review screen - it never "
                                                  "deletes anything on its own."),
                                   textFont(TextStyle::callout), SystemColors::secondaryLabel());
    description->setWordWrap(true);
    column->addWidget(description);
    openButton_ = new CVButton({QStringLiteral("Open Login Items & Extensions\u2026"), "", false},
                               CVSecondaryButtonStyle());
    openButton_->setObjectName(QStringLiteral("finderRightClick.open"));
    openButton_->setToolTip(QStringLiteral("Opens System Settings so you can switch on the Corvanta Finder extension."));
    connect(openButton_, &QAbstractButton::clicked, this, [this] {
        // The flow is optional; the check below runs with or without it.
        if (flows_.openSystemSettings) flows_.openSystemSettings();
        // Where switching it on happens without leaving the application, nothing else asks again.
        checkStatus();
    });
    column->addWidget(openButton_, 0, Qt::AlignLeft);
    instruction_ = new MarkedTextLabel(QString::fromUtf8(instruction), textFont(TextStyle::caption),
                                       SystemColors::secondaryLabel());
    instruction_->setObjectName(QStringLiteral("finderRightClick.instruction"));
    column->addWidget(instruction_);
    line->addWidget(texts, 1);

    // The switch is flipped in System Settings, so coming back to the application is the moment
    // when the state may have changed.
    whenApplicationBecomesActive(this, [this] { checkStatus(); });
    // Has to come last, since it uses the label, the button and the instruction created above.
    present(std::nullopt);
}

void FinderRightClickCard::checkStatus() {
    // Without a way to ask, the card keeps its present state, which is the switched-off look set
    // by the constructor.
    if (!flows_.checkEnabled) return;
    // The answer may come after the card is gone, so the callback holds a QPointer, which turns
    // null when the card is destroyed. It must be called on the GUI thread, because present
    // changes widgets. If several checks overlap, the answer that arrives last decides what is
    // shown.
    flows_.checkEnabled([self = QPointer<FinderRightClickCard>(this)](std::optional<bool> enabled) {
        if (self) self->present(enabled);
    });
}

void FinderRightClickCard::present(std::optional<bool> enabled) {
    isEnabled_ = enabled;
    // Compares the value and not just its presence: an optional holding false would pass a plain
    // truth test. Both false and no answer count as off, so the button stays available while the
    // state is unknown.
    const bool on = enabled == true;
    onLabel_->setVisible(on);
    openButton_->setVisible(!on);
    instruction_->setVisible(!on);
}

void FinderRightClickCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Only shows made by the application itself ask from here.
    if (!event->spontaneous()) checkStatus();
}

void FinderRightClickCard::paintEvent(QPaintEvent*) {
    // Taken from the palette at each paint, so the surface and its edge follow a switch between
    // light and dark.
    const Appearance appearance = appearanceFor(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintHairlineCard(painter, rect(), cornerRadius, CV::surfaceRaised().resolved(appearance), appearance);
}

}  // namespace corvanta
