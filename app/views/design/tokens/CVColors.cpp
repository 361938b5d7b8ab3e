/*
 * Hands out the colour tokens and holds the helpers that build them from hex values. Each token
 * sits in a local static, so it is built at the first call, even with several threads calling, and
 * the returned reference can be kept. This also lets a token read a system colour while it is
 * being built, without depending on the order in which source files initialise their globals. The
 * pairs carry both values, and the caller picks one through resolved().
 */
#include "app/views/design/tokens/CVColors.h"

#include "app/views/design/tokens/SystemColors.h"

namespace corvanta {
namespace {

AppearanceColor dynHex(quint32 light, quint32 dark) {
    return {colorFromHex(light), colorFromHex(dark)};
}

// For pairs whose dark value already exists as a QColor, such as a system colour's dark half.
AppearanceColor dynWord(quint32 light, const QColor& dark) {
    return {colorFromHex(light), dark};
}

// Black for light and white for dark, with alphas from 0 to 1, so the result shades whatever lies
// beneath it instead of covering it. hairline() is 10% black or 9% white.
AppearanceColor dynWhiteBlack(qreal lightAlpha, qreal darkAlpha) {
    return {QColor::fromRgbF(0, 0, 0, float(lightAlpha)), QColor::fromRgbF(1, 1, 1, float(darkAlpha))};
}

}  // namespace

// Bits above the lower 24 are masked off, so an alpha byte there has no effect. 0xF87800 gives red
// 248, green 120 and blue 0.
QColor colorFromHex(quint32 rgb) {
    return QColor(int((rgb >> 16) & 0xff), int((rgb >> 8) & 0xff), int(rgb & 0xff));
}

// Scales the alpha the colour already has: 0.10 with a factor of 0.5 becomes 0.05. The product
// must stay between 0 and 1, the range setAlphaF accepts.
QColor withOpacity(QColor color, qreal factor) {
    color.setAlphaF(float(color.alphaF() * factor));
    return color;
}

namespace CV {

// clang-format off
const QColor& accent()            { static const QColor c = colorFromHex(0xF87800); return c; }
const QColor& accentHi()          { static const QColor c = colorFromHex(0xFFBE00); return c; }
const QColor& accentGlossTop()    { static const QColor c = colorFromHex(0xFFC24D); return c; }
const QColor& accentGlossBottom() { static const QColor c = colorFromHex(0xD96400); return c; }
const QColor& danger()            { static const QColor c = colorFromHex(0xF7453A); return c; }
const QColor& dangerGlossTop()    { static const QColor c = colorFromHex(0xFF6E64); return c; }
const QColor& dangerGlossBottom() { static const QColor c = colorFromHex(0xC42B21); return c; }
const QColor& review()            { static const QColor c = colorFromHex(0xE8A23D); return c; }

const AppearanceColor& canvas()        { static const AppearanceColor c = dynHex(0xF5F5F7, 0x0E0F11); return c; }
const AppearanceColor& surface()       { static const AppearanceColor c = dynHex(0xFFFFFF, 0x17181B); return c; }
const AppearanceColor& surfaceRaised() { static const AppearanceColor c = dynHex(0xFBFBFD, 0x1E1F23); return c; }
const AppearanceColor& surfacePop()    { static const AppearanceColor c = dynHex(0xEDEEF1, 0x26272C); return c; }
const AppearanceColor& hairline()      { static const AppearanceColor c = dynWhiteBlack(0.10, 0.09); return c; }
const AppearanceColor& scrollGroove()  { static const AppearanceColor c = dynHex(0xF1F1F3, 0x1A1B1E); return c; }
const AppearanceColor& scrollHandle()  { static const AppearanceColor c = dynHex(0x86868B, 0x7C7C82); return c; }

// The dark half is copied from the system colour when the token is first built.
const AppearanceColor& warnWord()   { static const AppearanceColor c = dynWord(0xA85400, SystemColors::orange().dark); return c; }
const AppearanceColor& reviewWord() { static const AppearanceColor c = dynWord(0xA85400, colorFromHex(0xE8A23D)); return c; }
const AppearanceColor& okWord()     { static const AppearanceColor c = dynWord(0x1C7D34, SystemColors::green().dark); return c; }
const AppearanceColor& errorWord()  { static const AppearanceColor c = dynWord(0xD70015, SystemColors::red().dark); return c; }
const AppearanceColor& linkWord()   { static const AppearanceColor c = dynWord(0xA85400, colorFromHex(0xF87800)); return c; }
// clang-format on

}  // namespace CV
}  // namespace corvanta
