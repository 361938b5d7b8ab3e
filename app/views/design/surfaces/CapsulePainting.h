#pragma once

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QString>

#include <string>

class QPainter;
class QRectF;

namespace corvanta {

// A capsule holding an optional symbol and a short text: filled with the tint and white text, or a
// pale tint with a faint tinted edge and the text colour. Badges, pills and chips drawn in place.
struct CapsuleLook {
    QFont font;
    qreal horizontalPadding = 8;
    qreal verticalPadding = 3;
    QColor tint;
    QColor textColor;  // ignored when filled
    std::string systemImage{};
    bool filled = false;
    qreal paleOpacity = 0.14;  // of the tint behind the text, when not filled
    bool edged = true;         // the faint tinted edge, when not filled
};

QSizeF capsuleSize(const CapsuleLook& look, const QString& text);
// Draws the capsule in `bounds` (its height sets the corner radius).
void paintCapsule(QPainter& painter, const QRectF& bounds, const CapsuleLook& look, const QString& text);

}  // namespace corvanta
