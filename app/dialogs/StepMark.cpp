/*
 * Paints a step's state into a fixed square, as a check mark glyph or as a ring with digits. The
 * square's side comes from the symbol font that matches the text beside it, and the ring and
 * digits scale from that side. The state has no setters, so a step that changes needs a new mark.
 */
#include "app/dialogs/StepMark.h"

#include "app/views/design/text/SymbolLabel.h"
#include "platform/symbols/qt/SymbolFont.h"

#include <QPainter>

#include <algorithm>

namespace corvanta {

// The side needs a symbol font sized in pixels, since pixelSize() is -1 for a font sized in
// points.
StepMark::StepMark(int number, bool done, AppearanceColor tint, const QFont& textFont, QWidget* parent)
    : QWidget(parent), number_(number), done_(done), tint_(std::move(tint)),
      side_(symbolFontFor(textFont).pixelSize()) {
    setFixedSize(side_, side_);
}

QString StepMark::symbolName() const {
    return done_ ? QStringLiteral("checkmark.circle.fill") : QString::number(number_) + QStringLiteral(".circle");
}

QSize StepMark::sizeHint() const { return {side_, side_}; }

void StepMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Resolved at each paint, so the colour follows a change of palette.
    const QColor colour = tint_.resolved(appearanceFor(palette()));
    if (done_) {
        painter.setFont(symbolFont(side_));
        painter.setPen(colour);
        painter.drawText(rect(), Qt::AlignCenter, symbolText("checkmark.circle.fill"));
        return;
    }
    // The ring sits where the symbol's circle would, a twelfth inside the square.
    const qreal inset = side_ / 12.0 + 0.75;
    // The 0.75 is half the pen's width, which keeps the stroke's outer edge on the twelfth. A side
    // of 24 gives an inset of 2 + 0.75 = 2.75 and a ring 18.5 wide.
    painter.setPen(QPen(colour, 1.5));
    painter.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    QFont digits = font();
    // Half the side, rounded down, but at least 8 pixels: 24 gives 12, while 13 gives 6 and is
    // raised to 8.
    digits.setPixelSize(std::max(8, int(side_ * 0.5)));
    digits.setBold(true);
    painter.setFont(digits);
    painter.drawText(rect(), Qt::AlignCenter, QString::number(number_));
}

}  // namespace corvanta
