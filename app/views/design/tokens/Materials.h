#pragma once

#include "app/views/design/tokens/CVColors.h"

namespace corvanta {

// The platform's translucent background materials the views name. Without a blur behind windows
// here, each is the surface colour at the opacity that gives it a similar weight over the canvas.
enum class Material { thin, regular, bar };

QColor materialColor(Material material, Appearance appearance);

}  // namespace corvanta
