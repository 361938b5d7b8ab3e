#pragma once

#include "app/views/design/tokens/CVColors.h"

namespace corvanta {

// The platform's own semantic colours that the views name beside the CV tokens (label hierarchy and
// the system accent colours), with the values macOS gives them in each appearance.
namespace SystemColors {

const AppearanceColor& primaryLabel();
const AppearanceColor& secondaryLabel();
const AppearanceColor& tertiaryLabel();
const AppearanceColor& orange();
const AppearanceColor& green();
const AppearanceColor& red();
const AppearanceColor& blue();

}  // namespace SystemColors
}  // namespace corvanta
