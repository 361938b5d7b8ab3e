/*
 * Pairs a light and a dark colour for each label level and accent. The pairs are function-local
 * statics, built on first call and alive until the program ends, so callers in other static
 * initialisers can use them and may keep the returned reference.
 */
#include "app/views/design/tokens/SystemColors.h"

namespace corvanta::SystemColors {
namespace {

// Black for light and white for dark, each with its own alpha; secondaryLabel, for instance, is
// black at 0.50 or white at 0.55.
AppearanceColor labelAt(qreal lightAlpha, qreal darkAlpha) {
    return {QColor::fromRgbF(0, 0, 0, float(lightAlpha)), QColor::fromRgbF(1, 1, 1, float(darkAlpha))};
}

}  // namespace

// clang-format off
const AppearanceColor& primaryLabel()   { static const AppearanceColor c = labelAt(0.85, 0.85); return c; }
const AppearanceColor& secondaryLabel() { static const AppearanceColor c = labelAt(0.50, 0.55); return c; }
const AppearanceColor& tertiaryLabel()  { static const AppearanceColor c = labelAt(0.26, 0.25); return c; }
const AppearanceColor& orange() { static const AppearanceColor c{QColor(255, 149, 0), QColor(255, 159, 10)}; return c; }
const AppearanceColor& green()  { static const AppearanceColor c{QColor(40, 205, 65), QColor(50, 215, 75)}; return c; }
const AppearanceColor& red()    { static const AppearanceColor c{QColor(255, 59, 48), QColor(255, 69, 58)}; return c; }
const AppearanceColor& blue()   { static const AppearanceColor c{QColor(0, 122, 255), QColor(10, 132, 255)}; return c; }
// clang-format on

}  // namespace corvanta::SystemColors
