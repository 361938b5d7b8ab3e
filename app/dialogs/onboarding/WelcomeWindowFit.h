#pragma once

#include <QRect>

#include <optional>

namespace corvanta {

// Growing the main window so that the welcome sheet fits in it, in Qt's coordinates (y grows
// downward): the window's top edge stays and it grows downward; when its bottom would leave the
// visible area it sits on that area's bottom edge instead; it is never taller than the visible area
// and never made smaller.
namespace WelcomeWindowFit {

// The room kept below the sheet.
inline constexpr int sheetRoom = 36;

// The window's new frame, or nothing when the content (`contentHeight` high) already holds the sheet
// and its room, or the window cannot grow.
std::optional<QRect> grownFrame(const QRect& frame, int contentHeight, int sheetHeight, const QRect& visibleArea);

}  // namespace WelcomeWindowFit
}  // namespace corvanta
