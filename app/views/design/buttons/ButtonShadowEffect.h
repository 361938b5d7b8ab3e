#pragma once

#include "app/views/design/buttons/ButtonLook.h"

#include <QGraphicsEffect>

#include <vector>

namespace corvanta {

// Draws a button's shadows around it, outside its own rectangle, without taking layout space.
class ButtonShadowEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit ButtonShadowEffect(QObject* parent = nullptr);

    // Replaces the shadows; repaints only when they changed.
    void setShadows(std::vector<ButtonShadow> shadows);
    const std::vector<ButtonShadow>& shadows() const { return shadows_; }

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    std::vector<ButtonShadow> shadows_;
};

}  // namespace corvanta
