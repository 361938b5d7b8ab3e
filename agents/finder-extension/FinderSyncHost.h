#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/FileURL.h"

namespace corvanta {

// A mounted volume as the extension sees it.
struct FinderVolume {
    FileURL url;
    std::optional<bool> isLocal;  // nothing when the value cannot be read
};

// What the file manager and the system give the extension. All calls come from the host's main
// thread, except runInBackground's work, which may touch only what it holds by value.
class FinderSyncHost {
public:
    // Watching one folder for entries created, removed or renamed directly inside it; stops when dropped.
    class Watch {
    public:
        virtual ~Watch() = default;
    };

    virtual ~FinderSyncHost() = default;

    // The folders the file manager asks the extension about; nothing before any were set.
    virtual std::optional<std::set<FileURL>> directoryURLs() const = 0;
    virtual void setDirectoryURLs(std::set<FileURL> urls) = 0;
    virtual std::vector<FileURL> selectedItemURLs() const = 0;
    virtual std::string homeFolder() const = 0;
    // Hidden volumes left out; nothing when the volumes cannot be listed.
    virtual std::optional<std::vector<FinderVolume>> mountedVolumes() const = 0;
    // `onWrite` runs on the main thread; nothing when the folder cannot be opened.
    virtual std::unique_ptr<Watch> watchFolder(const std::string& path, std::function<void()> onWrite) = 0;

    virtual void runInBackground(std::function<void()> work) = 0;
    virtual void runOnMain(std::function<void()> work) = 0;
    virtual void runOnMainAfter(std::chrono::milliseconds delay, std::function<void()> work) = 0;
    // Result not looked at.
    virtual void openURL(const std::string& url) = 0;
};

}  // namespace corvanta
