#include <cstdio>

#include "agents/finder-extension/CommandLineHost.h"
#include "agents/finder-extension/FinderSyncExtension.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/volumes/MountedVolumes.h"
#include "platform/workspace/URLOpener.h"

namespace corvanta {
namespace {

std::optional<std::vector<FinderVolume>> finderVolumes() {
    const auto volumes = mountedVolumes();
    if (!volumes) return std::nullopt;
    std::vector<FinderVolume> result;
    for (const MountedVolume& volume : *volumes) result.push_back({volume.url, volume.isLocal});
    return result;
}

}  // namespace
}  // namespace corvanta

// Run by the file-manager action "Uninstall with Corvanta" with the selected paths as arguments:
// hands the first selected application to Corvanta. Exits 0 when it did, 1 when there was none,
// and 2, with one line on standard error, when the desktop's opener failed (nobody else would
// hear of it).
int main(int argc, char** argv) {
    using namespace corvanta;
    using namespace std::chrono_literals;
    bool handedOver = false;
    std::optional<std::string> openerFailure;
    CommandLineHost host(std::vector<std::string>(argv + 1, argv + argc), homeFolder(), finderVolumes(),
                         [&](const std::string& url) {
                             const auto opened = openURLWithDesktopWaiting(url, 10s);
                             handedOver = opened.ok();
                             if (!opened) openerFailure = opened.error();
                         });
    FinderSyncExtension extension(host);
    host.runUntilIdle();
    if (extension.menu(FinderSyncExtension::MenuKind::contextualMenuForItems)) extension.uninstallSelected();
    if (openerFailure) {
        std::fprintf(stderr, "Could not hand the application to Corvanta: %s\n", openerFailure->c_str());
        return 2;
    }
    return handedOver ? 0 : 1;
}
