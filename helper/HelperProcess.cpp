#include "helper/HelperProcess.h"

#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "platform/foundation/DispatchQueue.h"
#include "helper/HelperRequest.h"
#include "helper/HelperService.h"
#include "helper/IdleExit.h"
#include "platform/xpc/PeerTrust.h"
#include "platform/xpc/XpcListener.h"
#include "shared/CVReceiptGuard.h"
#include "shared/CVRemovalGuard.h"
#include "shared/CVTrashGuard.h"
#include "shared/CodeSigningRequirements.h"
#include "shared/HelperCallerPolicy.h"
#include "shared/Identifiers.h"

namespace corvanta {
namespace {

// Far beyond any batch a caller may send, so that a refused request still costs little.
constexpr std::size_t largestRequestItems =
    static_cast<std::size_t>(4 * std::max({CVRemovalGuard::maxBatchCount, CVReceiptGuard::maxBatchCount,
                                           CVTrashGuard::maxBatchCount}));

int refuseToStart(std::string_view line) {
    // One write, so that the line is never interleaved with other output.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    return 1;
}

}  // namespace

std::string trustedClientArgument(int argc, const char* const* argv) {
    if (argc != 3 || argv[1] != cvHelperTrustedClientOption) return {};
    return argv[2];
}

int runHelperProcess(const HelperProcessSettings& settings) {
    if (::geteuid() != 0) return refuseToStart("Corvanta helper must run as root.\n");
    if (!cvRequirementCompiles(cvClientCodeSigningRequirement))
        return refuseToStart("Corvanta helper: client code-signing requirement is invalid; refusing to start.\n");
    if (settings.trustedClientExecutable.empty())
        return refuseToStart("Corvanta helper: no trusted client was named; refusing to start.\n");
    auto socket = takeActivatedListeningSocket(settings.environment, ::getpid());
    if (!socket) return refuseToStart("Corvanta helper: " + socket.error() + "; refusing to start.\n");

    DispatchQueue idleQueue;
    XpcListener* running = nullptr;
    IdleExit idleExit(idleQueue, [&running] { running->stop(); }, settings.idle);
    XpcListener listener(
        std::move(socket.value()),
        {[&idleExit] { idleExit.connectionOpened(); },
         [&idleExit] { idleExit.connectionClosed(); },
         // Only someone the administrator prompt would accept may act through the helper.
         [&settings](const PeerCredentials& peer) {
             return peerRunsTrustedExecutable(peer, settings.trustedClientExecutable) &&
                    HelperCallerPolicy::mayUseHelper(peer.uid);
         },
         [](const XpcRequest& request, const PeerCredentials& peer) {
             HelperService service(peer);
             return deliverHelperRequest(service, request);
         }},
        {.maxItems = largestRequestItems});
    running = &listener;
    idleExit.start();
    listener.run();
    // Nothing may touch the listener or the counters once this returns.
    idleQueue.stop();
    return 0;
}

}  // namespace corvanta
