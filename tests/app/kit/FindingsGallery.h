#pragma once

#include <QWidget>

#include <memory>

namespace corvanta {

// A page of the findings pieces: confidence badges, the bands, and finding rows in every state
// (selected, hovered, in use, protected, root-owned, registration, background item, expanded).
std::unique_ptr<QWidget> buildFindingsGallery();

// Puts the page's hovered row into its state; call once it is shown.
void enterFindingsGalleryStates(QWidget& gallery);

}  // namespace corvanta
