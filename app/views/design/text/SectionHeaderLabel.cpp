/*
 * The constructor builds the whole row and keeps no pointers to the labels: adding them to the
 * layout makes this widget their parent, and it deletes them with itself. The texts are therefore
 * fixed once the header exists. Help and trailing note are independent, and either may be absent.
 */
#include "app/views/design/text/SectionHeaderLabel.h"

#include "app/views/design/text/SymbolLabel.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"

#include <QHBoxLayout>

namespace corvanta {
namespace {

constexpr int defaultSpacing = 8;

// The help, when there is one, as the tooltip of the whole widget; nothing otherwise.
void applyOptionalHelp(QWidget& widget, const std::optional<QString>& help) {
    if (help) widget.setToolTip(*help);
}

}  // namespace

SectionHeaderLabel::SectionHeaderLabel(const QString& title, const std::optional<QString>& trailing,
                                       const std::optional<QString>& help, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(defaultSpacing);

    auto* heading = new TintedLabel(title.toUpper());
    heading->setFont(withTracking(textFont(TextStyle::subheadline, QFont::DemiBold), 0.5));
    heading->setTint(SystemColors::secondaryLabel());
    row->addWidget(heading, 0, Qt::AlignVCenter);

    // Presence decides, not content: an optional holding an empty string still draws the mark.
    if (help) {
        auto* mark = new SymbolLabel("questionmark.circle", textFont(TextStyle::caption2));
        mark->setTint(SystemColors::tertiaryLabel());
        row->addWidget(mark, 0, Qt::AlignVCenter);
    }

    // Added even without a trailing note, so that the title stays at the leading edge.
    row->addStretch(1);

    if (trailing) {
        auto* note = new TintedLabel(*trailing);
        note->setFont(textFont(TextStyle::caption));
        note->setTint(SystemColors::tertiaryLabel());
        row->addWidget(note, 0, Qt::AlignVCenter);
    }

    // The labels set no tooltip of their own, so hovering over one of them shows this one.
    applyOptionalHelp(*this, help);
}

}  // namespace corvanta
