#pragma once

#include "app/views/design/tokens/CVColors.h"

#include <QLabel>

#include <optional>

namespace corvanta {

// A label whose text colour is an appearance colour, resolved against the label's palette when set
// and again whenever the palette changes; faded while the label is disabled.
class TintedLabel : public QLabel {
    Q_OBJECT
public:
    // Disabled, the tint is drawn at this opacity.
    static constexpr qreal disabledOpacity = 0.45;

    explicit TintedLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setTint(const AppearanceColor& tint);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTint();

    std::optional<AppearanceColor> tint_;
};

// A label that shows `text` exactly as given (never as markup) in a font and tint.
TintedLabel* plainLabel(const QString& text, const QFont& font, const AppearanceColor& tint);

}  // namespace corvanta
