#pragma once

#include <QRect>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvanta {

// The arithmetic of keeping the main window on its screen, apart from any window.
namespace MainWindowFit {

inline constexpr int lowestContentHeight = 400;
inline constexpr int highestContentHeight = 640;
// Title bar and toolbar until the window can be measured.
inline constexpr int assumedChrome = 52;

// The content's minimum height on a screen whose visible area is `visibleHeight` tall, for a
// window whose chrome (frame height minus content height) is `chrome`; a chrome not yet
// measured (zero or less) counts as assumedChrome.
int minContentHeight(int visibleHeight, int chrome);

// A frame longer than the visible area in one of `directions`, cut there to the area's start and
// length; the other direction stays. Nothing when the frame fits.
std::optional<QRect> cutToVisibleArea(const QRect& frame, const QRect& visibleArea,
                                      Qt::Orientations directions = Qt::Vertical);

// A frame that lies mostly off the visible areas (less than half of it on them), moved (not resized)
// into the nearest one as far as it fits; nothing when at least half of it is on them or there is none.
std::optional<QRect> movedOntoNearestArea(const QRect& frame, const std::vector<QRect>& visibleAreas);

// A frame not wholly on the visible areas, moved (not resized) onto the area it lies most on: wholly
// where it fits, else with its left and top edges, where its title bar begins, on the area; nothing
// when it is wholly on them (also across two of them) or there is no area.
std::optional<QRect> movedWhollyOnScreen(const QRect& frame, const std::vector<QRect>& visibleAreas);

// Where a saved frame opens: moved onto the nearest area when mostly off them, then cut in both
// directions to the area it lies most on, and moved wholly onto that area. The frame as it is when
// there is no area.
QRect restoredFrame(const QRect& frame, const std::vector<QRect>& visibleAreas);

// The saved text of a frame: "x y width height" of the frame, then of the visible area it was on.
std::string descriptor(const QRect& frame, const QRect& visibleArea);
// The frame of a saved text; nothing for text that is not four whole numbers (then the
// optional screen part), or a frame without area.
std::optional<QRect> frameFromDescriptor(std::string_view text);

}  // namespace MainWindowFit
}  // namespace corvanta
