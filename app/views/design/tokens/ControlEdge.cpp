/*
 * Keeps the light grey and the dark grey in one static pair.
 */
#include "app/views/design/tokens/ControlEdge.h"

namespace corvanta {

const AppearanceColor& controlEdge() {
    static const AppearanceColor colour{QColor(0x7A, 0x7A, 0x7F), QColor(0x8E, 0x8E, 0x93)};
    return colour;
}

}  // namespace corvanta
