#pragma once

#include "app/views/design/tokens/CVColors.h"

#include <QAbstractButton>

#include <string>

namespace corvanta {

// A borderless button that is only a symbol in a tint, at the size that matches `textFont`; with a
// fixed width the symbol is centred in it. Used for tick boxes and small toggles. Tab reaches it and
// rings it; a click does not take the keyboard focus.
class SymbolButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QString symbolName READ symbolName)
public:
    SymbolButton(std::string symbolName, const QFont& textFont, AppearanceColor tint, QWidget* parent = nullptr);

    void setSymbol(std::string symbolName, AppearanceColor tint);
    QString symbolName() const { return QString::fromStdString(symbolName_); }
    void setFixedSymbolWidth(int width);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbolName_;
    AppearanceColor tint_;
    int fixedWidth_ = 0;
};

}  // namespace corvanta
