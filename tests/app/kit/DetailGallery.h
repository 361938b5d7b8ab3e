#pragma once

#include <QWidget>

#include <memory>

namespace corvanta {

// The detail pane of an analysed application (every tier, a root-owned bundle, a running service, a
// Homebrew cask, the safe items ticked), over a headless model of its own.
std::unique_ptr<QWidget> buildDetailGallery();

}  // namespace corvanta
