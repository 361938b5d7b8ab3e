#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/FileURL.h"
#include "shared/SentinelSharedStore.h"

namespace corvanta {

// Decides about one application bundle newly found in the Trash while Corvanta is closed and, when
// the shared decision offers it, records its identifier and opens Corvanta with the hand-off URL.
// Ignored bundles leave no trace. Call from one thread at a time.
class TrashOfferHandler {
public:
    static constexpr double selfMoveTTL = 600;

    struct Services {
        SentinelSharedStore store;
        std::optional<std::string> ownBundlePath;  // the bundle that carries the agent
        std::function<bool()> mainApplicationRuns;
        std::function<Date()> now;
        std::function<void(const std::string& url)> openURL;  // result not looked at here
    };

    explicit TrashOfferHandler(Services services) : services_(std::move(services)) {}

    void handleNewTrashApp(const FileURL& bundleURL) const;

private:
    Services services_;
};

}  // namespace corvanta
