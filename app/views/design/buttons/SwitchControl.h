#pragma once

#include <QAbstractButton>

#include <functional>

namespace corvanta {

// A small on/off switch drawn by itself: a capsule track in CV.accent edged with CV.accentGlossBottom when
// on, a grey one edged with the control edge when off, with a white knob. Checkable; a click toggles it and emits clicked(bool); setChecked from code
// emits no clicked, which is what keeps bindings free of echoes.
class SwitchControl : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int trackWidth = 32;
    static constexpr int trackHeight = 18;

    explicit SwitchControl(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {trackWidth, trackHeight}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Binds a checkable control both ways: `read` gives the shown value, a user's click hands the new
// value to `write` and then shows `read` again, so a write that changes nothing leaves the control
// as it was. Showing a changed source is setChecked(read()), which writes nothing back.
void bindToggle(QAbstractButton& control, std::function<bool()> read, std::function<void(bool)> write);

}  // namespace corvanta
