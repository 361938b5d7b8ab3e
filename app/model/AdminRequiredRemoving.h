#pragma once

#include <functional>
#include <vector>

#include "kit/records/TrashOperation.h"
#include "platform/foundation/FileURL.h"
#include "platform/foundation/ProcessStamp.h"

namespace corvanta {

// Moves items to the Trash with rights the user lacks (an administrator prompt or the privileged
// helper). Blocks its caller, on the main thread, until done.
class AdminRequiredRemoving {
public:
    // The process a batch runs in, told before it is waited for, when the mover starts one that
    // could go on moving after this process has died (the administrator prompt).
    using BatchStarted = std::function<void(const ProcessStamp&)>;

    virtual ~AdminRequiredRemoving() = default;

    // One operation per URL, in input order, with that URL as its original URL. A mover may add,
    // after those, operations for further files it moved on its own, so that they can be put back.
    virtual std::vector<TrashOperation> moveToTrash(const std::vector<FileURL>& urls,
                                                    const BatchStarted& started = {}) = 0;
    // Every file a batch of these URLs may move: the URLs, then the files the mover moves on its own.
    virtual std::vector<FileURL> filesMoved(const std::vector<FileURL>& urls) const { return urls; }
};

}  // namespace corvanta
