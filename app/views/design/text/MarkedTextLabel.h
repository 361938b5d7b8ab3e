#pragma once

#include "app/views/design/text/TintedLabel.h"

namespace corvanta {

// The HTML of a fixed text whose words between double asterisks are bold and where "{name}" stands
// for the SF Symbol `name`, drawn inline in the symbol font that matches `textFont`. Everything else
// is escaped and shown as written; an unmatched marker is shown as it stands.
QString markedTextHtml(const QString& text, const QFont& textFont);

// A wrapping label for such a text; its source text stays readable as the property sourceText.
class MarkedTextLabel : public TintedLabel {
    Q_OBJECT
    Q_PROPERTY(QString sourceText READ sourceText CONSTANT)
public:
    MarkedTextLabel(const QString& text, const QFont& font, const AppearanceColor& tint, QWidget* parent = nullptr);

    QString sourceText() const { return source_; }

private:
    QString source_;
};

}  // namespace corvanta
