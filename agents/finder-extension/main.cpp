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
// hands the first selected application to Corvanta. Exits 0 when it did, 1 when there was none.
int main(int argc, char** argv) {
    using namespace corvanta;
    bool handedOver = false;
    CommandLineHost host(std::vector<std::string>(argv + 1, argv + argc), homeFolder(), finderVolumes(),
                         [&handedOver](const std::string& url) { handedOver = openURLWithDesktop(url).ok(); });
    FinderSyncExtension extension(host);
    host.runUntilIdle();
    if (extension.menu(FinderSyncExtension::MenuKind::contextualMenuForItems)) extension.uninstallSelected();
    return handedOver ? 0 : 1;
}
