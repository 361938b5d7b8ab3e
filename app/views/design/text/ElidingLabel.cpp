/*
 * Draws a single line of text and shortens it to the current width each time it is asked for or
 * painted, so a resize leaves nothing stale.
 */
#include "app/views/design/text/ElidingLabel.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace corvanta {
namespace {

// A line feed inside a value would start a second line; it is shown as a visible mark instead.
QString singleLine(QString text) {
    // Replaced only in the copy used for measuring and drawing; text() still returns the line
    // feeds.
    text.replace(QLatin1Char('\n'), QChar(0x21B5));
    return text;
}

}  // namespace

ElidingLabel::ElidingLabel(QString text, const QFont& font, AppearanceColor tint, Qt::TextElideMode mode,
                           QWidget* parent)
    : QWidget(parent), text_(std::move(text)), tint_(std::move(tint)), mode_(mode) {
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidingLabel::setText(QString text) {
    text_ = std::move(text);
    // The size hint depends on the text, so the layout has to ask again; the repaint alone would
    // keep the old width.
    updateGeometry();
    update();
}

QString ElidingLabel::shownText() const {
    return QFontMetricsF(font()).elidedText(singleLine(text_), mode_, width());
}

QSize ElidingLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    // Rounded up, since a width of 57 for a text of 57.2 would elide it needlessly.
    return {int(std::ceil(metrics.horizontalAdvance(singleLine(text_)))), int(std::ceil(metrics.height()))};
}

QSize ElidingLabel::minimumSizeHint() const {
    // Just wide enough for the ellipsis character.
    return {int(std::ceil(QFontMetricsF(font()).horizontalAdvance(QChar(0x2026)))), sizeHint().height()};
}

void ElidingLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(tint_.resolved(appearanceFor(palette())));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

}  // namespace corvanta
