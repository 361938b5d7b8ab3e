#pragma once

namespace corvanta::FirstClickRules {

// A click on an inactive window is offered to the catcher rather than only activating the window.
constexpr bool acceptsFirstMouse() {
    return true;
}

// Whether the catcher takes a click instead of the control under it: only while it is enabled, in a
// window, and that window is not the key (active) window.
constexpr bool catchesClick(bool isEnabled, bool isInWindow, bool windowIsKey) {
    return isEnabled && isInWindow && !windowIsKey;
}

// A caught press runs the action only while the catcher is enabled; it is never passed on.
constexpr bool runsAction(bool isEnabled) {
    return isEnabled;
}

}  // namespace corvanta::FirstClickRules
