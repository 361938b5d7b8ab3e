#pragma once

#include <QWidget>

#include <memory>

namespace corvanta {

// A page of every design-system piece: each button style enabled, disabled, hovered and pressed, a
// card holding section headers (with and without help), chips, and the settings rows' parts.
std::unique_ptr<QWidget> buildGallery();

// Puts the gallery's hovered and pressed buttons into their states; call once it is shown.
void enterGalleryStates(QWidget& gallery);

}  // namespace corvanta
