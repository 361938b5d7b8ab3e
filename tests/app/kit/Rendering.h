#pragma once

#include "platform/appearance/qt/Appearance.h"

#include <QAbstractItemView>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace corvanta {

// Builds a widget with the appearance forced (CORVANTA_APPEARANCE, applied the application's way), shows it
// (offscreen under QT_QPA_PLATFORM=offscreen), runs `afterShown` (to hover or press something),
// waits with a deadline until every button's press animation has finished, and renders it.
QImage renderInAppearance(Appearance appearance, const std::function<std::unique_ptr<QWidget>()>& build,
                          const std::function<void(QWidget&)>& afterShown = {});

// Writes the image as a PNG file; false when it could not be written.
bool writePng(const QImage& image, const std::string& path);

// Puts the pointer over a widget as far as the widget can tell (an enter event).
void hover(QWidget& widget);

// Paints the row `index` with the view's delegate into its own band of a clear picture three bands high
// and tells whether anything was drawn above or below that band.
bool rowDrawsOutsideItself(const QAbstractItemView& view, const QModelIndex& index);

}  // namespace corvanta
