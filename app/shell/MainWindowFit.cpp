/*
 * Works out window frames from plain rectangles and turns a frame into text and back. The
 * correcting functions return nothing when the frame can stay as it is, which lets restoredFrame
 * chain them, each step falling back to the frame it was given. Overlap area decides which screen
 * a frame belongs to, and distance decides only when a frame is mostly off all of them.
 */
#include "app/shell/MainWindowFit.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace corvanta {

int MainWindowFit::minContentHeight(int visibleHeight, int chrome) {
    // A visible height of 700 with an unmeasured chrome gives 700 - 52 = 648, held to 640. A
    // height of 430 gives 378, raised to 400, so on very low screens the minimum can exceed the
    // room there is.
    const int height = visibleHeight - (chrome > 0 ? chrome : assumedChrome);
    return std::min(std::max(height, lowestContentHeight), highestContentHeight);
}

std::optional<QRect> MainWindowFit::cutToVisibleArea(const QRect& frame, const QRect& visibleArea,
                                                     Qt::Orientations directions) {
    QRect cut = frame;
    if (directions.testFlag(Qt::Horizontal) && visibleArea.width() < frame.width()) {
        // The left edge goes first: setLeft keeps the right edge and so changes the width, which
        // setWidth then corrects without moving the left edge. The vertical cut relies on the same
        // order.
        cut.setLeft(visibleArea.left());
        cut.setWidth(visibleArea.width());
    }
    if (directions.testFlag(Qt::Vertical) && visibleArea.height() < frame.height()) {
        cut.setTop(visibleArea.top());
        cut.setHeight(visibleArea.height());
    }
    if (cut == frame) return std::nullopt;
    return cut;
}

namespace {

// How far a point lies outside a rectangle, squared; zero inside it.
long long distanceSquared(const QPoint& point, const QRect& area) {
    // At most one of the two differences is positive, and inside the area's span the zero wins. A
    // point 30 to the left of an area and level with it gives 30 * 30 + 0 = 900. The wide type
    // keeps the squares from overflowing.
    const long long dx = std::max({area.left() - point.x(), 0, point.x() - area.right()});
    const long long dy = std::max({area.top() - point.y(), 0, point.y() - area.bottom()});
    return dx * dx + dy * dy;
}

int clampedStart(int start, int length, int areaStart, int areaLength) {
    // The outer max must come last. In an area from 0 to 1920, a length of 1180 starting at 1000
    // moves back to 740; a length of 2000 would get -80, and the max returns it to 0.
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

long long areaOf(const QRect& rect) {
    // Rectangles that do not meet intersect in an empty one, which must count as zero: two
    // negative sides would otherwise multiply to a positive area.
    return rect.isEmpty() ? 0 : static_cast<long long>(rect.width()) * rect.height();
}

// Visible areas do not overlap one another, so the parts on each add up to the part on them all.
long long areaOnAny(const QRect& frame, const std::vector<QRect>& visibleAreas) {
    long long on = 0;
    for (const QRect& area : visibleAreas) on += areaOf(area & frame);
    return on;
}

// The area that holds the largest part of `frame`; there is at least one.
QRect mostOf(const QRect& frame, const std::vector<QRect>& visibleAreas) {
    return *std::max_element(visibleAreas.begin(), visibleAreas.end(), [&](const QRect& a, const QRect& b) {
        return areaOf(a & frame) < areaOf(b & frame);
    });
}

}  // namespace

std::optional<QRect> MainWindowFit::movedOntoNearestArea(const QRect& frame, const std::vector<QRect>& visibleAreas) {
    // A window mostly off screen shows too little to be found and dragged back.
    if (visibleAreas.empty() || 2 * areaOnAny(frame, visibleAreas) >= areaOf(frame)) return std::nullopt;
    // Measured from the frame's center; at equal distances the area listed first wins.
    const QRect nearest = *std::min_element(visibleAreas.begin(), visibleAreas.end(), [&](const QRect& a, const QRect& b) {
        return distanceSquared(frame.center(), a) < distanceSquared(frame.center(), b);
    });
    return QRect(clampedStart(frame.x(), frame.width(), nearest.x(), nearest.width()),
                 clampedStart(frame.y(), frame.height(), nearest.y(), nearest.height()), frame.width(), frame.height());
}

std::optional<QRect> MainWindowFit::movedWhollyOnScreen(const QRect& frame, const std::vector<QRect>& visibleAreas) {
    if (visibleAreas.empty() || areaOnAny(frame, visibleAreas) == areaOf(frame)) return std::nullopt;
    const QRect home = mostOf(frame, visibleAreas);
    // A frame larger than the area keeps its left and top edges on it, where its title bar begins.
    const QRect moved(clampedStart(frame.x(), frame.width(), home.x(), home.width()),
                      clampedStart(frame.y(), frame.height(), home.y(), home.height()), frame.width(), frame.height());
    // A frame too large for its area may already start at the area's corner. The clamp then gives
    // back the same place, which counts as nothing to move.
    if (moved == frame) return std::nullopt;
    return moved;
}

QRect MainWindowFit::restoredFrame(const QRect& frame, const std::vector<QRect>& visibleAreas) {
    if (visibleAreas.empty()) return frame;
    // With one area of 1920 x 1080 at 0,0, a saved frame at 3000,100 of 2000 x 900 first moves to
    // 0,100, is then cut to 1920 x 900, and needs no last move. Cutting before that last move
    // gives an oversized frame the chance to fit wholly.
    const QRect placed = movedOntoNearestArea(frame, visibleAreas).value_or(frame);
    const QRect cut = cutToVisibleArea(placed, mostOf(placed, visibleAreas), Qt::Horizontal | Qt::Vertical).value_or(placed);
    return movedWhollyOnScreen(cut, visibleAreas).value_or(cut);
}

std::string MainWindowFit::descriptor(const QRect& frame, const QRect& visibleArea) {
    std::string text;
    // The frame's numbers must come first, since frameFromDescriptor builds its result from the
    // first four.
    for (const int number : {frame.x(), frame.y(), frame.width(), frame.height(), visibleArea.x(), visibleArea.y(),
                             visibleArea.width(), visibleArea.height()}) {
        if (!text.empty()) text += ' ';
        text += std::to_string(number);
    }
    return text;
}

std::optional<QRect> MainWindowFit::frameFromDescriptor(std::string_view text) {
    constexpr std::size_t maxNumbers = 8;
    std::vector<int> numbers;
    // The bound lets a ninth number in, so that text with too many is refused by the count below
    // instead of being accepted cut short; nothing after the ninth is read.
    while (numbers.size() <= maxNumbers) {
        const auto space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        int number = 0;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
        // Refuses doubled or trailing spaces (an empty word), numbers too large for an int, and
        // words with a tail such as "12px", where parsing stops early.
        if (word.empty() || error != std::errc() || end != word.data() + word.size()) return std::nullopt;
        numbers.push_back(number);
        if (space == std::string_view::npos) break;
        text.remove_prefix(space + 1);
    }
    if (numbers.size() != 4 && numbers.size() != maxNumbers) return std::nullopt;
    if (numbers[2] <= 0 || numbers[3] <= 0) return std::nullopt;
    return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

}  // namespace corvanta
