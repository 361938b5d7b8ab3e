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
    // Setting the palette raises another change; it stops here once the colour is in place.
    if (colours.color(QPalette::WindowText) == colour) return;
    colours.setColor(QPalette::WindowText, colour);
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
