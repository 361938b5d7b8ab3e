/*
 * Copies the view into an owned string and leaves the lookup to the platform's bundle search.
 */
#include "shared/EnclosingAppBundle.h"

#include "platform/workspace/RunningApplications.h"

namespace corvanta {

std::optional<std::string> enclosingAppBundlePath(std::string_view executablePath) {
    return enclosingApplicationBundle(std::string(executablePath));
}

}  // namespace corvanta
