#pragma once

#include "app/views/design/buttons/ButtonStyle.h"

namespace corvanta {

// The settings popover's two small button styles. They look the same enabled or disabled, ignore
// hovering, and shrink to 0.97 at once while pressed.
ButtonStyle SettingsCompactPrimary();
ButtonStyle SettingsCompactSecondary();

}  // namespace corvanta
