#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "agents/finder-extension/FinderSyncHost.h"

namespace corvanta {

// The host of one run of the extension executable, started by a file-manager action with the
// selected paths as arguments: the selection is those of the paths that lie in a registered folder
// on that folder's own disk, as the file manager asks the extension only about those. The run is
// over before any change could be watched, so nothing is watched and delayed work never runs.
class CommandLineHost final : public FinderSyncHost {
public:
    using Opener = std::function<void(const std::string& url)>;

    // Relative paths count from the current folder.
    CommandLineHost(const std::vector<std::string>& paths, std::string homeFolder,
                    std::optional<std::vector<FinderVolume>> volumes, Opener opener);

    std::optional<std::set<FileURL>> directoryURLs() const override { return directories_; }
    void setDirectoryURLs(std::set<FileURL> urls) override { directories_ = std::move(urls); }
    std::vector<FileURL> selectedItemURLs() const override;
    std::string homeFolder() const override { return home_; }
    std::optional<std::vector<FinderVolume>> mountedVolumes() const override { return volumes_; }
    std::unique_ptr<Watch> watchFolder(const std::string&, std::function<void()>) override { return nullptr; }
    void runInBackground(std::function<void()> work) override { work_.push_back(std::move(work)); }
    void runOnMain(std::function<void()> work) override { work_.push_back(std::move(work)); }
    void runOnMainAfter(std::chrono::milliseconds, std::function<void()>) override {}
    void openURL(const std::string& url) override { opener_(url); }

    // Runs the queued work, in order, until none is left.
    void runUntilIdle();

private:
    std::vector<FileURL> paths_;
    std::string home_;
    std::optional<std::vector<FinderVolume>> volumes_;
    Opener opener_;
    std::optional<std::set<FileURL>> directories_;
    std::deque<std::function<void()>> work_;
};

}  // namespace corvanta
