/*
 * Draws one finding as a line with an optional tick box, symbols, texts and badges, and an
 * evidence panel that opens below it. The line is built once, while selection and expansion change
 * later through setSelected and setExpanded. The two states have different owners: a click on the
 * tick is only reported, and the caller answers with setSelected, whereas the row expands itself
 * and then reports it. Highlight, hover and chevron are not widgets but painted behind the
 * children from the current state.
 */
#include "app/views/findings/FindingRow.h"

#include "app/views/design/surfaces/CVBadge.h"
#include "app/views/design/buttons/CVButton.h"
#include "app/views/design/surfaces/ConfidenceBadge.h"
#include "app/views/design/text/ElidingLabel.h"
#include "app/views/design/text/SentenceText.h"
#include "app/views/design/surfaces/SelectionBar.h"
#include "app/views/design/buttons/SymbolButton.h"
#include "app/views/design/text/SymbolLabel.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"
#include "app/views/findings/FindingRowText.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace corvanta {
namespace {

// Shared by the tick box, the eye that replaces it and the kind symbol, so the names line up from
// row to row.
constexpr int columnWidth = 22;
constexpr int disclosureWidth = 14;  // the chevron before the line
constexpr qreal backgroundRadius = 10;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Gives a colour that is the same in both appearances the type that tints expect.
AppearanceColor fixed(const QColor& colour) { return {colour, colour}; }

SymbolLabel* columnSymbol(const std::string& symbol, const QFont& font, const std::string& help) {
    auto* label = new SymbolLabel(symbol, font);
    label->setTint(SystemColors::secondaryLabel());
    label->setFixedWidth(columnWidth);
    label->setToolTip(qs(help));
    return label;
}

// The path points right, with its tip at (2, 0). Turned by 90 degrees the tip lands at (0, 2), so
// an expanded row points down. Save and restore keep the shift and rotation from later drawing.
void paintChevron(QPainter& painter, QPointF centre, bool expanded, const QColor& colour) {
    painter.save();
    painter.translate(centre);
    if (expanded) painter.rotate(90);
    QPainterPath chevron;
    chevron.moveTo(-2, -4);
    chevron.lineTo(2, 0);
    chevron.lineTo(-2, 4);
    painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(chevron);
    painter.restore();
}

}  // namespace

// The order matters: buildLine creates tick_, which showSelection then fills, and the column must
// exist before setExpanded can add the evidence to it.
FindingRow::FindingRow(FileFinding finding, bool isSelected, bool isExpanded, Actions actions, QWidget* parent)
    : QWidget(parent), finding_(std::move(finding)), isSelected_(isSelected), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("findingRow"));
    setAttribute(Qt::WA_Hover);
    // Tab reaches the row, but a click does not move the keyboard focus to it.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(qs(FindingRowText::name(finding_)));
    auto* column = new QVBoxLayout(this);
    // List-row insets, then room for the disclosure chevron before the line.
    column->setContentsMargins(10 + disclosureWidth, 3, 10, 3);
    column->setSpacing(0);
    // The line has to be the first item of the column, as paintEvent looks it up at index 0.
    column->addWidget(buildLine());
    showSelection();
    setExpanded(isExpanded);
}

QWidget* FindingRow::buildLine() {
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    const QFont title3 = textFont(TextStyle::title3);
    // Having a box and being tickable are separate questions: a finding can show a box that is
    // disabled.
    if (FindingRowText::hasTickBox(finding_)) {
        // The symbol and tint are placeholders until showSelection runs in the constructor.
        tick_ = new SymbolButton(FindingRowText::tickSymbol(false), title3, SystemColors::secondaryLabel());
        tick_->setObjectName(QStringLiteral("findingRow.tick"));
        tick_->setFixedSymbolWidth(columnWidth);
        tick_->setCheckable(true);
        tick_->setEnabled(FindingRowText::isTickable(finding_));
        tick_->setAccessibleName(
            laidOutSentence(FindingRowText::tickAccessibleName(finding_), {FindingRowText::name(finding_)}));
        connect(tick_, &QAbstractButton::clicked, this, [this] {
            // Qt flips a checkable button before it emits clicked, so the flip is undone first.
            // With isSelected_ false, a click checks the box, this unchecks it, and it is checked
            // again once the caller calls setSelected(true). If the caller declines, the box still
            // matches the selection.
            tick_->setChecked(isSelected_);  // the selection lives with the caller
            if (actions_.onToggle) actions_.onToggle();
        });
        row->addWidget(tick_);
    } else {
        row->addWidget(columnSymbol("eye", title3, FindingRowText::registrationHelp));
    }
    row->addWidget(columnSymbol(FindingRowText::kindSymbol(finding_.kind), textFont(TextStyle::body),
                                FindingRowText::kindHelp(finding_.kind)));

    auto* names = new QWidget;
    names->setToolTip(qs(FindingRowText::nameHelp(finding_.kind)));
    auto* stack = new QVBoxLayout(names);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(3);
    auto* name = new ElidingLabel(qs(FindingRowText::name(finding_)), textFont(TextStyle::body),
                                  SystemColors::primaryLabel(), Qt::ElideRight);
    name->setObjectName(QStringLiteral("findingRow.name"));
    stack->addWidget(name);
    // Shortened at the left, so the end of the location stays visible.
    auto* location = new ElidingLabel(qs(FindingRowText::location(finding_)), textFont(TextStyle::caption),
                                      SystemColors::secondaryLabel(), Qt::ElideLeft);
    location->setObjectName(QStringLiteral("findingRow.location"));
    stack->addWidget(location);
    // The names take the spare width and are the part that stretches when the row is resized.
    row->addWidget(names, 1);
    row->addSpacing(8);

    // An unknown size adds no label, so the badges simply follow the names.
    if (const auto size = FindingRowText::size(finding_)) {
        auto* sizeLabel = plainLabel(qs(*size), textFont(TextStyle::caption), SystemColors::secondaryLabel());
        sizeLabel->setObjectName(QStringLiteral("findingRow.size"));
        sizeLabel->setToolTip(FindingRowText::sizeHelp);
        row->addWidget(sizeLabel);
    }
    if (finding_.requiresAdministrator()) {
        auto* badge = new CVBadge(FindingRowText::administratorBadge, fixed(CV::accentHi()), "lock.shield");
        badge->setToolTip(FindingRowText::administratorBadgeHelp);
        row->addWidget(badge);
    }
    // The button exists only if a callback was given at construction, which is why its handler
    // calls onTurnOff without testing it.
    if (actions_.onTurnOff) {
        auto* turnOff = new CVButton({FindingRowText::turnOffTitle, "bolt.slash", false}, CVSecondaryButtonStyle());
        turnOff->setObjectName(QStringLiteral("findingRow.turnOff"));
        turnOff->setToolTip(FindingRowText::turnOffHelp);
        connect(turnOff, &QAbstractButton::clicked, this, [this] { actions_.onTurnOff(); });
        row->addWidget(turnOff);
    }
    row->addWidget(new ConfidenceBadge(finding_.confidence));
    return line;
}

// Returns the panel without a parent for setExpanded to insert. A finding without evidence gives a
// panel with nothing but its margins.
QWidget* FindingRow::buildEvidence() const {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("findingRow.evidence"));
    auto* column = new QVBoxLayout(panel);
    // The left margin of 34 is the column width of 22 plus the line's spacing of 12, which is
    // where the kind symbol starts.
    column->setContentsMargins(34, 8, 0, 8);
    column->setSpacing(7);
    for (const auto& evidence : finding_.evidence) {
        auto* entry = new QHBoxLayout;
        entry->setSpacing(8);
        // Evidence that counts gets a green mark and the rest the secondary label colour.
        const bool counts = FindingRowText::evidenceCounts(evidence);
        auto* mark = new SymbolLabel(FindingRowText::evidenceSymbol(evidence), textFont(TextStyle::caption));
        mark->setTint(counts ? SystemColors::green() : SystemColors::secondaryLabel());
        entry->addWidget(mark, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(plainLabel(qs(std::string(toString(evidence.kind))),
                                    textFont(TextStyle::caption, QFont::DemiBold), SystemColors::primaryLabel()));
        auto* explanation =
            plainLabel(qs(evidence.explanation), textFont(TextStyle::caption), SystemColors::secondaryLabel());
        explanation->setWordWrap(true);
        texts->addWidget(explanation);
        entry->addLayout(texts, 1);
        column->addLayout(entry);
    }
    return panel;
}

// Called when the caller's selection changes. It does not call onToggle, so answering a toggle
// with it cannot loop.
void FindingRow::setSelected(bool isSelected) {
    if (isSelected == isSelected_) return;
    isSelected_ = isSelected;
    showSelection();
}

// Copies isSelected_ to everything that shows it: symbol, tint, checked state, help and
// accessibility texts. Rows without a tick box have a null tick_ and skip that part.
void FindingRow::showSelection() {
    if (tick_ != nullptr) {
        tick_->setSymbol(FindingRowText::tickSymbol(isSelected_),
                         isSelected_ ? fixed(CV::accent()) : SystemColors::secondaryLabel());
        tick_->setChecked(isSelected_);
        tick_->setToolTip(qs(FindingRowText::selectionHelp(finding_, isSelected_)));
        tick_->setAccessibleDescription(qs(FindingRowText::tickAccessibleValue(isSelected_)));
    }
    // The row itself speaks the selected state too, since it takes the focus and reacts to Space;
    // a finding that cannot be ticked gets no such description.
    if (FindingRowText::isTickable(finding_))
        setAccessibleDescription(qs(FindingRowText::tickAccessibleValue(isSelected_)));
    update();
}

// The evidence is built on the first expansion, so rows that stay closed do not pay for its
// labels. Later calls just show or hide that same panel. Callers are not notified here;
// mouseReleaseEvent does that after a click.
void FindingRow::setExpanded(bool isExpanded) {
    if (isExpanded == this->isExpanded()) return;
    if (evidence_ == nullptr) {
        if (!isExpanded) return;
        evidence_ = buildEvidence();
        layout()->addWidget(evidence_);
    }
    evidence_->setVisible(isExpanded);
    // The row's preferred height has changed, so the surrounding layout is told to ask for it
    // again.
    updateGeometry();
    update();
}

// Does for the keyboard what a click on the tick does: it asks the caller to toggle and leaves
// isSelected_ untouched. A finding that is not tickable ignores it.
void FindingRow::triggerDefaultAction() {
    if (FindingRowText::isTickable(finding_) && actions_.onToggle) actions_.onToggle();
}

void FindingRow::paintEvent(QPaintEvent*) {
    const Appearance appearance = appearanceFor(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel is left free above and below, so the backgrounds of adjacent rows stay two pixels
    // apart.
    const QRectF background = QRectF(rect()).adjusted(0, 1, 0, -1);
    QPainterPath shape;
    shape.addRoundedRect(background, backgroundRadius, backgroundRadius);
    if (isSelected_) {
        painter.fillPath(shape, withOpacity(CV::accent(), 0.13));
        // For a row 40 high the background runs from 1 to 39, and the bar starts at 8 and is 24
        // high.
        const QRectF bar(background.left() + 2, background.top() + 7, 3, background.height() - 14);
        for (int spread = 4; spread >= 1; --spread) {  // a soft accent glow standing in for the shadow
            QPainterPath glow;
            glow.addRoundedRect(bar.adjusted(-spread, -spread, spread, spread), 1.5 + spread, 1.5 + spread);
            // Each of the four layers has an opacity of 0.075. Next to the bar all four overlap to
            // about 0.27, and towards the edge, four pixels out, just the widest is left, so the
            // glow fades.
            painter.fillPath(glow, withOpacity(CV::accent(), 0.6 / 8));
        }
        paintSelectionBar(painter, bar);
    } else if (hovering_) {
        painter.fillPath(shape, CV::surfaceRaised().resolved(appearance));
    }
    // The chevron is centred on the line and not on the row, so it stays in place when the
    // evidence opens below. Its x is 10 + 14 / 2 = 17.
    const QWidget* line = layout()->itemAt(0)->widget();
    paintChevron(painter, QPointF(10 + disclosureWidth / 2.0, line->geometry().center().y()), isExpanded(),
                 SystemColors::secondaryLabel().resolved(appearance));
}

void FindingRow::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    // paintEvent reads this flag, so the repaint is requested after it is set.
    hovering_ = true;
    update();
}

void FindingRow::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hovering_ = false;
    update();
}

void FindingRow::mousePressEvent(QMouseEvent* event) {
    // Taken so that the release, which expands or collapses the row, comes here.
    event->setAccepted(event->button() == Qt::LeftButton);
}

// Only a left release inside the row counts, so dragging out before letting go cancels the click.
void FindingRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool expand = !isExpanded();
    // The row changes first and reports afterwards, so the callback finds it already in its new
    // state. The caller can use the report to restore the expansion when it creates the row again.
    setExpanded(expand);
    if (actions_.onExpandedChanged) actions_.onExpandedChanged(expand);
}

// Space is consumed even when the finding cannot be ticked, and other keys go on to the base
// class.
void FindingRow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        triggerDefaultAction();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace corvanta
