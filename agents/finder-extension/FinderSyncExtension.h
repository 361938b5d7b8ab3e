#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agents/finder-extension/FinderSyncHost.h"

namespace corvanta {

// The file-manager extension: keeps the folders it is asked about current (the startup disk, the
// home folder, the Applications folders, and on other local disks their top-level folders) and
// offers "Uninstall with Corvanta" for a selection holding an application, handing the first one
// to Corvanta. Main thread only; the host outlives it.
class FinderSyncExtension {
public:
    static constexpr std::size_t maxTopLevelFolders = 200;
    static constexpr std::chrono::milliseconds rootRefreshDelay{1000};

    enum class MenuKind { contextualMenuForItems, contextualMenuForContainer, contextualMenuForSidebar, toolbarItemMenu };

    struct MenuItem {
        std::string title;                     // "Uninstall with Corvanta"
        std::string symbolName;                // "trash"
        std::string accessibilityDescription;  // the title again
        friend bool operator==(const MenuItem&, const MenuItem&) = default;
    };

    // Registers the base folders at once and starts watching the other local disks' roots.
    explicit FinderSyncExtension(FinderSyncHost& host);
    ~FinderSyncExtension();
    FinderSyncExtension(const FinderSyncExtension&) = delete;
    FinderSyncExtension& operator=(const FinderSyncExtension&) = delete;

    void refreshDirectoryURLs(bool volumesChanged);
    // A disk was mounted or unmounted.
    void volumesChanged() { refreshDirectoryURLs(true); }

    // The single item for a contextual menu over a selection holding an application; else none.
    std::optional<MenuItem> menu(MenuKind kind) const;
    // Hands the first selected application over; nothing without one.
    void uninstallSelected() const;

    // The hand-off URL for the first selected application (extension "app", any case).
    static std::optional<std::string> handoffURL(const std::vector<FileURL>& selection);
    // The first maxTopLevelFolders visible folders directly in `root`, in listing order: real
    // folders only (no links), packages only when they are applications.
    static std::vector<FileURL> topLevelFolders(const std::string& root);

private:
    void watchRoots(const std::vector<std::string>& roots);
    void scheduleRootRefresh();

    FinderSyncHost& host_;
    std::uint64_t refreshGeneration_ = 0;
    std::uint64_t pendingRootRefresh_ = 0;
    std::vector<std::unique_ptr<FinderSyncHost::Watch>> rootWatchers_;
    // Work handed to the host holds this weakly, so it does nothing once the extension is gone.
    std::shared_ptr<FinderSyncExtension*> self_;
};

}  // namespace corvanta
