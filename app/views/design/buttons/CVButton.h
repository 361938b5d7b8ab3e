#pragma once

#include "app/views/design/buttons/ButtonPainting.h"
#include "app/views/design/buttons/ButtonStyle.h"

#include <QAbstractButton>
#include <QVariantAnimation>

namespace corvanta {

class ButtonShadowEffect;

// A button drawn entirely by its ButtonStyle. The whole rectangle takes clicks, transparent corners
// included; hover is tracked for the style; a press moves scale, brightness and the pressed fill with
// the style's ease-out (or at once when the style animates nothing). Fixed size: the style's. Tab
// gives it the keyboard focus (a click does not), which a ring shows.
class CVButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QString symbolName READ symbolName)
public:
    CVButton(ButtonLabel label, ButtonStyle style, QWidget* parent = nullptr);

    const ButtonStyle& buttonStyle() const { return style_; }
    // A new title or symbol; the button takes its new size.
    void setLabel(ButtonLabel label);
    QString symbolName() const { return QString::fromStdString(label_.systemImage); }

    // The state the style is asked about: enabled (inherited from the parents), hovering, held down.
    ButtonState buttonState() const;
    // What is drawn now, part-way through a press transition included.
    ButtonLook currentLook() const;
    // 0 released, 1 pressed; in between while the press animation runs.
    qreal pressProgress() const { return pressProgress_; }
    const QVariantAnimation& pressAnimation() const { return pressAnimation_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Appearance appearance() const;
    void followPressedFlag();
    void refreshLook();

    ButtonLabel label_;
    ButtonStyle style_;
    bool hovering_ = false;
    bool pressTarget_ = false;
    qreal pressProgress_ = 0;
    QVariantAnimation pressAnimation_;
    ButtonShadowEffect* shadowEffect_;
};

}  // namespace corvanta
