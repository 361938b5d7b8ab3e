/*
 * Finds titled windows that the window server shows nowhere and brings them back. Each trigger
 * schedules a check by window number; the check may widen the window's behaviour to all Spaces and
 * raise it, and finishRepair restores the old behaviour after repairHold. repairs_ holds a count
 * from a repair until the window is seen on screen.
 */
#include "app/shell/WindowSpaceRepair.h"

#include <algorithm>
#include <string>

namespace corvanta {

void WindowSpaceRepair::windowBecameKeyOrMain(const SpaceWindow& window) {
    if (window.hasTitleBar()) checkLater(window.number());
}

void WindowSpaceRepair::applicationBecameActive() {
    for (const auto& window : seams_.windows()) {
        if (window && window->isVisible() && window->hasTitleBar()) checkLater(window->number());
    }
}

int WindowSpaceRepair::repairCount(long number) const {
    const auto found = repairs_.find(number);
    return found == repairs_.end() ? 0 : found->second;
}

void WindowSpaceRepair::checkLater(long number) {
    seams_.runAfter(checkDelay, [this, number] { check(number); });
}

void WindowSpaceRepair::check(long number) {
    const auto window = seams_.windowNumbered(number);
    // The window may have closed during the wait.
    if (!window || number < 1) return;
    if (seams_.windowServer.isOnScreen(number)) {
        repairs_.erase(number);
        return;
    }
    const auto onAllSpaces = seams_.windowServer.windowNumbersOnAllSpaces();
    const bool onAnotherSpace = std::find(onAllSpaces.begin(), onAllSpaces.end(), number) != onAllSpaces.end();
    // Minimized or hidden windows and those on another Space are off screen for a good reason. A
    // count above 0 stops a second attempt, so a repair without effect does not repeat at each
    // activation.
    if (window->isMiniaturized() || !window->isVisible() || onAnotherSpace || repairCount(number) > 0) return;

    repairs_[number] = repairCount(number) + 1;
    const unsigned kept = window->collectionBehavior();
    // Kept bits 2 (moveToActiveSpace) become 1 (canJoinAllSpaces); other bits stay.
    window->setCollectionBehavior((kept & ~SpaceWindow::moveToActiveSpace) | SpaceWindow::canJoinAllSpaces);
    window->makeKeyAndOrderFront();
    seams_.runAfter(repairHold, [this, number, kept] { finishRepair(number, kept); });
}

void WindowSpaceRepair::finishRepair(long number, unsigned keptBehavior) {
    const auto window = seams_.windowNumbered(number);
    if (!window) return;
    window->setCollectionBehavior(keptBehavior);
    if (window->isVisible()) window->makeKeyAndOrderFront();
    const bool onScreen = seams_.windowServer.isOnScreen(number);
    // Still off screen, the count stays and blocks further repairs until a check sees the window.
    if (onScreen) repairs_.erase(number);
    seams_.logger.log("windows", "window " + std::to_string(number) + " was on no Space - put back, on screen now: " +
                                     (onScreen ? "true" : "false"));
}

}  // namespace corvanta
