#pragma once

#include "platform/appearance/qt/Appearance.h"

#include <QColor>

namespace corvanta {

// A colour with one value for each appearance; views resolve it when they paint.
struct AppearanceColor {
    QColor light;
    QColor dark;

    const QColor& resolved(Appearance appearance) const { return appearance == Appearance::dark ? dark : light; }
    friend bool operator==(const AppearanceColor&, const AppearanceColor&) = default;
};

// The colour tokens of the application. Each is built once, on first use, and lives for the process.
namespace CV {

// Fixed sRGB colours at full opacity.
const QColor& accent();
const QColor& accentHi();
const QColor& accentGlossTop();
const QColor& accentGlossBottom();
const QColor& danger();
const QColor& dangerGlossTop();
const QColor& dangerGlossBottom();
const QColor& review();

// Colours that follow the light or dark appearance.
const AppearanceColor& canvas();
const AppearanceColor& surface();
const AppearanceColor& surfaceRaised();
const AppearanceColor& surfacePop();
const AppearanceColor& hairline();
// A scroll bar's track, and its handle, which stands out from the track (contrast 3:1 or more).
const AppearanceColor& scrollGroove();
const AppearanceColor& scrollHandle();
// Text colours of warnings, review notes, success, errors and links.
const AppearanceColor& warnWord();
const AppearanceColor& reviewWord();
const AppearanceColor& okWord();
const AppearanceColor& errorWord();
const AppearanceColor& linkWord();

}  // namespace CV

// An opaque sRGB colour from 0xRRGGBB.
QColor colorFromHex(quint32 rgb);

// `color` with its opacity multiplied by `factor`, as "X at 0.55" reads.
QColor withOpacity(QColor color, qreal factor);

}  // namespace corvanta
