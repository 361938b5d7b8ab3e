#include "app/views/design/text/TintedLabel.h"

#include <QEvent>

namespace corvanta {

TintedLabel::TintedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    // Inside a list the inherited background role is Base, which would draw with Text, not the tint.
    setForegroundRole(QPalette::WindowText);
}

void TintedLabel::setTint(const AppearanceColor& tint) {
    tint_ = tint;
    applyTint();
}

void TintedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) applyTint();
}

void TintedLabel::applyTint() {
    if (!tint_) return;
    QPalette colours = palette();
    const QColor colour = tint_->resolved(appearanceFor(colours));
    // A disabled label (the text of a disabled control) reads as disabled, as the control beside it does.
    const QColor disabled = withOpacity(colour, disabledOpacity);
    // Setting the palette raises another change; it stops here once the colours are in place.
    if (colours.color(QPalette::Active, QPalette::WindowText) == colour &&
        colours.color(QPalette::Disabled, QPalette::WindowText) == disabled)
        return;
    colours.setColor(QPalette::WindowText, colour);
    // A wrapping label draws its disabled text in the Text role.
    for (const auto role : {QPalette::WindowText, QPalette::Text}) colours.setColor(QPalette::Disabled, role, disabled);
    setPalette(colours);
}

TintedLabel* plainLabel(const QString& text, const QFont& font, const AppearanceColor& tint) {
    auto* label = new TintedLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setTint(tint);
    return label;
}

}  // namespace corvanta
