/*
 * Computes the taller frame a window needs to hold a sheet, limited to the visible area.
 */
#include "app/dialogs/onboarding/WelcomeWindowFit.h"

#include <algorithm>

namespace corvanta {

std::optional<QRect> WelcomeWindowFit::grownFrame(const QRect& frame, int contentHeight, int sheetHeight,
                                                  const QRect& visibleArea) {
    const int need = sheetHeight + sheetRoom - contentHeight;
    if (need <= 0) return std::nullopt;
    const int target = std::min(frame.height() + need, visibleArea.height());
    if (frame.height() >= target) return std::nullopt;
    const int visibleBottom = visibleArea.y() + visibleArea.height();
    // With a visible bottom of 800, a frame at y 100 growing to 716 moves up to min(100, 800 -
    // 716) = 84.
    const int top = std::min(frame.y(), visibleBottom - target);
    return QRect(frame.x(), top, frame.width(), target);
}

}  // namespace corvanta
