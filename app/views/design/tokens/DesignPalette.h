#pragma once

#include "platform/appearance/qt/Appearance.h"

#include <QPalette>

namespace corvanta {

// A Qt palette from the CV tokens for one appearance: the canvas behind windows, surfaces behind
// lists and fields, the label colours for text, and CV.accent as the tint of selections.
QPalette designPalette(Appearance appearance);

}  // namespace corvanta
