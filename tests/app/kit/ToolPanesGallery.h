#pragma once

#include <QWidget>

#include <memory>

namespace corvanta {

// The bulk uninstall pane picking (two of three applications ticked) and reviewing (the second of
// three, one already removed, its analysis listed), each over a headless model of its own.
std::unique_ptr<QWidget> buildBulkPickGallery();
std::unique_ptr<QWidget> buildBulkReviewGallery();
// The same at the pane's width in the smallest window, the long-named application ticked, then reviewed.
std::unique_ptr<QWidget> buildLongNameBulkPickGallery();
std::unique_ptr<QWidget> buildLongNameBulkReviewGallery();

// The possible-orphans pane with findings of every tier and protected registrations.
std::unique_ptr<QWidget> buildOrphansGallery();
// Opens the guidance popover over the orphans page.
void openOrphansGalleryGuidance(QWidget& gallery);

// The developer files pane listing build artifacts.
std::unique_ptr<QWidget> buildDeveloperFilesGallery();

}  // namespace corvanta
