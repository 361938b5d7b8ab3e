#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/FileURL.h"
#include "shared/SentinelDecision.h"

namespace corvanta {

// Watches a Trash folder and reports each application bundle that newly lands in it. Started and
// stopped on the main thread; reports arrive on the watcher's own thread. Destroying it stops it.
class TrashWatching {
public:
    using Report = std::function<void(const TrashedItem&)>;

    virtual ~TrashWatching() = default;

    // Takes a baseline of what is there and begins watching; does nothing when already watching.
    virtual void start() = 0;
    // Ends watching; safe when not watching.
    virtual void stop() = 0;
};

// Makes a watcher of `trashURL` that reports to `onNewApp`.
using TrashWatcherFactory = std::function<std::unique_ptr<TrashWatching>(const FileURL& trashURL,
                                                                         TrashWatching::Report onNewApp)>;

}  // namespace corvanta
