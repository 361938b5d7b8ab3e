/*
 * Checks how the user manager's environment is parsed and which of its variables a process should
 * take over, using literal text and maps, so no live session is needed.
 */
#include "platform/workspace/DesktopSession.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using DesktopSession::Environment;

TEST(DesktopSessionTest, ReadsTheUserManagersEnvironmentAsSystemctlPrintsIt) {
    // The first equals sign splits name from value, so the bus address keeps its own. Values in
    // $'...' are unescaped; ODD, whose escape is not accepted, is dropped whole, while EMPTY stays
    // with an empty value.
    const Environment shown = DesktopSession::parseShownEnvironment(
        "HOME=/home/u\nDISPLAY=:0\nXAUTHORITY=/home/u/.Xauthority\nTITLE=$'a b\\'s \\\\ \\n'\n"
        "ODD=$'\\x41'\n=novalue\nnoequals\nEMPTY=\nDBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus");
    EXPECT_EQ(shown, (Environment{{"HOME", "/home/u"},
                                  {"DISPLAY", ":0"},
                                  {"XAUTHORITY", "/home/u/.Xauthority"},
                                  {"TITLE", "a b's \\ \n"},
                                  {"EMPTY", ""},
                                  {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus"}}));
}

TEST(DesktopSessionTest, AddsOnlyTheMissingSessionVariablesAndOnlyWithADisplay) {
    const Environment manager = {{"DISPLAY", ":0"}, {"XAUTHORITY", "/a"}, {"HOME", "/h"}, {"WAYLAND_DISPLAY", ""}};
    // The process's own XAUTHORITY is not overwritten, and the manager's empty WAYLAND_DISPLAY is
    // not worth adding.
    EXPECT_EQ(DesktopSession::additions({{"XAUTHORITY", "/mine"}}, manager),
              (Environment{{"DISPLAY", ":0"}}));
    // An empty DISPLAY counts as missing.
    EXPECT_EQ(DesktopSession::additions({{"DISPLAY", ""}}, manager), (Environment{{"DISPLAY", ":0"}, {"XAUTHORITY", "/a"}}));
    // A display of its own: nothing is added.
    EXPECT_EQ(DesktopSession::additions({{"WAYLAND_DISPLAY", "wayland-0"}}, manager), Environment{});
    // Neither has one: try again later.
    EXPECT_EQ(DesktopSession::additions({}, {{"XAUTHORITY", "/a"}, {"DISPLAY", ""}}), std::nullopt);
}

}  // namespace
}  // namespace corvanta
