/*
 * Describes a badge as one CapsuleLook, which sizeHint measures and paintEvent draws; both must
 * get it from badgeLook, or the measured size could stop matching the drawing. The look is built
 * on each call and not stored, so new content needs only a new layout and a repaint.
 */
#include "app/views/design/surfaces/CVBadge.h"

#include "app/views/design/surfaces/CapsulePainting.h"
#include "app/views/design/text/TextStyles.h"

#include <QPainter>

#include <cmath>

namespace corvanta {
namespace {

CapsuleLook badgeLook(const AppearanceColor& tint, const std::string& systemImage, bool filled, Appearance appearance) {
    const QColor colour = tint.resolved(appearance);
    return {textFont(TextStyle::caption2, QFont::DemiBold), 8, 3, colour, colour, systemImage, filled};
}

}  // namespace

CVBadge::CVBadge(QString text, AppearanceColor tint, std::string systemImage, bool filled, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), tint_(std::move(tint)), systemImage_(std::move(systemImage)),
      filled_(filled) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CVBadge::setContent(QString text, AppearanceColor tint, std::string systemImage) {
    text_ = std::move(text);
    tint_ = std::move(tint);
    systemImage_ = std::move(systemImage);
    updateGeometry();
    update();
}

QSize CVBadge::sizeHint() const {
    // Either appearance would do here, as badgeLook uses it only to pick the colour. The size is
    // rounded up: 41.2 by 17.5 gives 42 by 18.
    const QSizeF size = capsuleSize(badgeLook(tint_, systemImage_, filled_, Appearance::light), text_);
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void CVBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintCapsule(painter, rect(), badgeLook(tint_, systemImage_, filled_, appearanceFor(palette())), text_);
}

}  // namespace corvanta
