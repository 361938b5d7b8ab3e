/*
 * Puts one refusal reason through LaunchRefusal::dialogFor with a table of environments and
 * expects either the whole dialog or nullopt, depending on whether the variables point to a
 * display the user can see.
 */
#include "app/shell/LaunchRefusal.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using Environment = std::map<std::string, std::string>;

TEST(LaunchRefusalTest, ADialogWhereThereIsADisplayToShowItOn) {
    const std::string reason =
        "Corvanta: no private folder for the instance at /home/u/.cache/corvanta (it belongs to another user). Not "
        "starting.";
    // The reason's "Corvanta: " prefix becomes the title, and the text after it gets a capital:
    // "no private" turns into "No private".
    const LaunchRefusal::Dialog dialog{
        "Corvanta",
        "No private folder for the instance at /home/u/.cache/corvanta (it belongs to another user). Not starting."};
    const struct {
        const char* name;
        // A set display variable isn't enough: an empty value counts as none, and offscreen or
        // minimal in QT_QPA_PLATFORM overrules it.
        Environment environment;
        bool shown;
    } cases[] = {
        {"an X display", {{"DISPLAY", ":0"}}, true},
        {"a Wayland display", {{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {"X chosen for Qt", {{"DISPLAY", ":1"}, {"QT_QPA_PLATFORM", "xcb"}}, true},
        {"no display, as in a service or over ssh", {{"HOME", "/home/u"}}, false},
        {"an empty display", {{"DISPLAY", ""}}, false},
        {"drawing offscreen, as tests do", {{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "offscreen"}}, false},
        {"the minimal platform", {{"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", "minimal"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shown = LaunchRefusal::dialogFor(reason, c.environment);
        EXPECT_EQ(shown, c.shown ? std::optional(dialog) : std::nullopt);
    }
}

}  // namespace
}  // namespace corvanta
