#pragma once

#include <QCheckBox>

namespace corvanta {

// A check box drawn by itself, so that its box reads in either appearance: a rounded box with the
// control edge, or filled with CV.accent, edged with CV.accentGlossBottom and ticked when checked; at half
// opacity when disabled. Its text,
// if any, is the caller's label beside it.
class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    static constexpr int side = 16;

    explicit CheckBox(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {side, side}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool hitButton(const QPoint& position) const override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvanta
