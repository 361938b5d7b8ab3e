#pragma once

#include "app/views/design/buttons/ButtonLook.h"
#include "platform/appearance/qt/Appearance.h"

#include <functional>
#include <string>

namespace corvanta {

// A button style: a name (for diagnostics) and the look it gives each state in each appearance.
struct ButtonStyle {
    std::string name;
    std::function<ButtonLook(const ButtonState&, Appearance)> look;
};

// The six styles of the main window's buttons.
ButtonStyle CVPrimaryButtonStyle();
ButtonStyle CVDestructiveButtonStyle();
ButtonStyle CVTrashButtonStyle();
ButtonStyle CVAccentIconButtonStyle(qreal side);
ButtonStyle CVSecondaryButtonStyle();
ButtonStyle CVGhostIconButtonStyle(qreal size);

// The gloss fills' brightness change: pressed wins over hovering.
qreal glossBrightness(const ButtonState& state);

}  // namespace corvanta
