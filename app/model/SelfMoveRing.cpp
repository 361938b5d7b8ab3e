/*
 * Records removed applications in a bounded list, newest last.
 */
#include "app/model/SelfMoveRing.h"

#include <iterator>

namespace corvanta::SelfMoveRing {

std::vector<SelfMovedApp> appending(std::vector<SelfMovedApp> ring, const std::vector<FileFinding>& removed, Date now,
                                    std::size_t cap) {
    for (const FileFinding& finding : removed) {
        if (finding.kind != FindingKind::application) continue;
        ring.push_back(SelfMovedApp{.bundlePath = finding.url.path, .basename = finding.url.lastPathComponent(),
                                    .movedAt = now});
    }
    // With 5 entries and a cap of 3, the first 2 go. The test also keeps the unsigned subtraction
    // from wrapping when the ring is shorter than the cap.
    if (ring.size() > cap) ring.erase(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(ring.size() - cap));
    return ring;
}

}  // namespace corvanta::SelfMoveRing
