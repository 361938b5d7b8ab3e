#pragma once

#include <functional>
#include <memory>
#include <string>

namespace corvanta {

// The software-update framework as the application uses it: created unstarted, started once,
// then asked to check.
class Updater {
public:
    virtual ~Updater() = default;
    virtual void startUpdater() = 0;
    virtual void checkForUpdates() = 0;
};

// On Linux the system's package manager brings updates: nothing is downloaded or run; a check
// tells the user so.
class PackageManagedUpdater final : public Updater {
public:
    static constexpr const char* message =
        "Corvanta is updated with the package it was installed from. Use your system's software updates to get the newest version.";

    explicit PackageManagedUpdater(std::function<void(const std::string&)> tellUser) : tellUser_(std::move(tellUser)) {}
    void startUpdater() override {}
    void checkForUpdates() override { tellUser_(message); }

private:
    std::function<void(const std::string&)> tellUser_;
};

// Owns the updater for the life of the process. Nothing starts it until the first Check for
// Updates, which starts it and then checks; later requests only check.
class AppUpdaterController {
public:
    explicit AppUpdaterController(std::unique_ptr<Updater> updater) : updater_(std::move(updater)) {}

    bool isUpdaterAvailable() const { return isUpdaterAvailable_; }
    bool didStartUpdater() const { return didStartUpdater_; }
    void checkForUpdates();

private:
    bool isUpdaterAvailable_ = true;
    std::unique_ptr<Updater> updater_;
    bool didStartUpdater_ = false;
};

}  // namespace corvanta
