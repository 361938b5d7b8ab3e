#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/logging/Logger.h"

namespace corvanta {

// What the window-space repair asks of one window of the application.
class SpaceWindow {
public:
    // Collection-behaviour bits that matter here.
    static constexpr unsigned canJoinAllSpaces = 1;
    static constexpr unsigned moveToActiveSpace = 2;

    virtual ~SpaceWindow() = default;
    virtual long number() const = 0;
    virtual bool hasTitleBar() const = 0;
    virtual bool isVisible() const = 0;
    virtual bool isMiniaturized() const = 0;
    virtual unsigned collectionBehavior() const = 0;
    virtual void setCollectionBehavior(unsigned behavior) = 0;
    virtual void makeKeyAndOrderFront() = 0;
};

// The window server's view of the application's windows.
class WindowServer {
public:
    virtual ~WindowServer() = default;
    // Whether the server shows this window on a screen now; false when it cannot say.
    virtual bool isOnScreen(long windowNumber) const = 0;
    // The numbers of the application's windows on every Space; empty when it cannot say.
    virtual std::vector<long> windowNumbersOnAllSpaces() const = 0;
};

// Without Spaces every window of the application is on screen.
class OnScreenWindowServer final : public WindowServer {
public:
    bool isOnScreen(long) const override { return true; }
    std::vector<long> windowNumbersOnAllSpaces() const override { return {}; }
};

// Brings a titled window that is on no Space back to the active one, once, shortly after it
// becomes key or main and after the application becomes active. Main thread only.
class WindowSpaceRepair {
public:
    static constexpr std::chrono::milliseconds checkDelay{150};
    static constexpr std::chrono::milliseconds repairHold{300};

    struct Seams {
        const WindowServer& windowServer;
        // The window with this number, or nothing once it is gone; asked again after every wait.
        std::function<std::shared_ptr<SpaceWindow>(long number)> windowNumbered;
        // The application's windows, for the check after activation.
        std::function<std::vector<std::shared_ptr<SpaceWindow>>()> windows;
        // Runs the work once after the delay, on the main thread.
        std::function<void(std::chrono::milliseconds, std::function<void()>)> runAfter;
        Logger& logger;
    };

    explicit WindowSpaceRepair(Seams seams) : seams_(std::move(seams)) {}

    // A window became key or main.
    void windowBecameKeyOrMain(const SpaceWindow& window);
    // The application became active: every visible titled window is checked.
    void applicationBecameActive();

    // How often the window with this number was repaired since it was last seen on screen.
    int repairCount(long number) const;

private:
    void checkLater(long number);
    void check(long number);
    void finishRepair(long number, unsigned keptBehavior);

    Seams seams_;
    std::map<long, int> repairs_;
};

}  // namespace corvanta
