#pragma once

#include "app/views/design/tokens/CVColors.h"

namespace corvanta {

// The edge of a switch's off track and of a check box's box: opaque, and at least 3:1 against every
// surface of its appearance (canvas, surface, surfaceRaised, surfacePop), as a control's boundary needs.
const AppearanceColor& controlEdge();

}  // namespace corvanta
