/*
 * Builds the labels, icon, link and badge that settings rows are made of, each fixing its fonts
 * and tints in its constructor. The composite pieces share centredRow(), which installs a layout
 * without margins on the widget, and adding children to that layout makes the widget their owner.
 * The link button wraps a link label and paints only a focus ring itself.
 */
#include "app/dialogs/settings/SettingsRowParts.h"

#include "app/views/design/buttons/ButtonPainting.h"
#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"

#include <QHBoxLayout>
#include <QPainter>

namespace corvanta {
namespace {

// The same colour for both appearances, for a tint that doesn't change between light and dark.
AppearanceColor fixed(const QColor& colour) {
    return {colour, colour};
}

// Passing the owner to the constructor installs the layout on it, so the owner must not have one
// already.
QHBoxLayout* centredRow(QWidget* owner, int spacing) {
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

}  // namespace

SettingsSectionLabel::SettingsSectionLabel(const QString& text, QWidget* parent) : TintedLabel(text, parent) {
    setFont(withTracking(systemFont(11, QFont::DemiBold), 0.6));
    setTint(SystemColors::tertiaryLabel());
}

SettingsRowIcon::SettingsRowIcon(std::string_view name, QWidget* parent)
    : SymbolLabel(name, systemFont(15, QFont::Normal), parent) {
    setTint(fixed(CV::accent()));
    setFixedWidth(20);
}

SettingsLinkLabel::SettingsLinkLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    auto* row = centredRow(this, 2);
    auto* words = new TintedLabel(text);
    words->setFont(systemFont(12, QFont::Medium));
    words->setTint(CV::linkWord());
    auto* chevron = new SymbolLabel("chevron.right", systemFont(9, QFont::Bold));
    chevron->setTint(CV::linkWord());
    row->addWidget(words, 0, Qt::AlignVCenter);
    row->addWidget(chevron, 0, Qt::AlignVCenter);
}

SettingsLinkButton::SettingsLinkButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent), label_(new SettingsLinkLabel(text)) {
    // Not painted, as paintEvent draws only the ring; it makes text() answer with the link's
    // words.
    setText(text);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the link, as it reaches the buttons; a click does not leave the ring on it.
    setFocusPolicy(Qt::TabFocus);
    // Presses over the words go straight to the button, which lies under the label.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = centredRow(this, 0);
    // Room for the focus ring around the words.
    row->setContentsMargins(focusRingRoom, focusRingRoom, focusRingRoom, focusRingRoom);
    // The label was created without a parent; this hands it to the button, which then deletes it.
    row->addWidget(label_);
    // The button never stretches with its row, so the focus ring, drawn around rect(), stays close
    // to the words.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Includes the ring's margins: a label of 80 by 16 gives a button of 86 by 22.
QSize SettingsLinkButton::sizeHint() const { return layout()->sizeHint(); }

void SettingsLinkButton::paintEvent(QPaintEvent*) {
    if (!hasFocus()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintFocusRing(painter, rect(), 6, appearanceFor(palette()));
}

SettingsOnBadge::SettingsOnBadge(QWidget* parent) : QWidget(parent) {
    // One font for both parts keeps the check mark the same size as the word.
    const QFont font = systemFont(12, QFont::DemiBold);
    auto* row = centredRow(this, 3);
    auto* mark = new SymbolLabel("checkmark.circle.fill", font);
    mark->setTint(CV::okWord());
    auto* word = new TintedLabel(QStringLiteral("On"));
    word->setFont(font);
    word->setTint(CV::okWord());
    row->addWidget(mark, 0, Qt::AlignVCenter);
    row->addWidget(word, 0, Qt::AlignVCenter);
}

}  // namespace corvanta
