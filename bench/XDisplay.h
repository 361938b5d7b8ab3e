#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace corvanta {

// The X display that a benchmark's launches draw on, as a user's do: the one DISPLAY names, else a
// virtual one (Xvfb) started for this run and ended with the value. None when neither is there; the
// launches then run offscreen, which leaves out connecting to the server and mapping the window.
class BenchDisplay {
public:
    BenchDisplay() {
        if (const char* display = std::getenv("DISPLAY"); display && *display) {
            description_ = std::string("xcb, on the display ") + display;
            return;
        }
        if (startVirtualServer()) return;
        description_ = "offscreen (no X display, and no Xvfb could be started)";
    }
    ~BenchDisplay() {
        if (server_ <= 0) return;
        ::kill(server_, SIGTERM);
        ::waitpid(server_, nullptr, 0);
    }
    BenchDisplay(const BenchDisplay&) = delete;
    BenchDisplay& operator=(const BenchDisplay&) = delete;

    // The Qt platform plugin for the launches: "xcb" with a display, else "offscreen".
    const char* platform() const { return description_.starts_with("xcb") ? "xcb" : "offscreen"; }
    // Which platform, and whose display.
    const std::string& description() const { return description_; }

private:
    // Starts Xvfb on a display number it picks itself (it writes the number once it accepts
    // connections) and points DISPLAY at it.
    bool startVirtualServer() {
        int numberPipe[2];
        if (::pipe2(numberPipe, O_CLOEXEC) != 0) return false;
        const pid_t server = ::fork();
        if (server == 0) {
            const int numberFd = ::dup(numberPipe[1]);  // without close-on-exec, for the server
            const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
            if (numberFd < 0 || quiet < 0) ::_exit(127);
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
            const std::string fd = std::to_string(numberFd);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1200x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(numberPipe[1]);
        std::string number;
        char buffer[16];
        for (ssize_t n; (n = ::read(numberPipe[0], buffer, sizeof buffer)) > 0;) {
            number.append(buffer, static_cast<std::size_t>(n));
            if (number.find('\n') != std::string::npos) break;
        }
        ::close(numberPipe[0]);
        if (server < 0) return false;
        if (number.empty() || number.front() < '0' || number.front() > '9') {
            ::kill(server, SIGTERM);
            ::waitpid(server, nullptr, 0);
            return false;
        }
        server_ = server;
        const std::string display = ":" + number.substr(0, number.find('\n'));
        ::setenv("DISPLAY", display.c_str(), 1);
        description_ = "xcb, on Xvfb " + display + " started for this run";
        return true;
    }

    pid_t server_ = -1;
    std::string description_;
};

}  // namespace corvanta
