#pragma once

#include "app/views/design/text/TintedLabel.h"

#include <string>
#include <string_view>

namespace corvanta {

// The symbol font that goes with a text font, so that symbols sit beside text at a matching size.
QFont symbolFontFor(const QFont& textFont);

// One SF Symbol drawn from the symbol font at the size that matches `textFont`.
class SymbolLabel : public TintedLabel {
    Q_OBJECT
    Q_PROPERTY(QString symbolName READ symbolName CONSTANT)
public:
    SymbolLabel(std::string_view symbolName, const QFont& textFont, QWidget* parent = nullptr);

    QString symbolName() const { return QString::fromStdString(symbolName_); }

private:
    std::string symbolName_;
};

}  // namespace corvanta
