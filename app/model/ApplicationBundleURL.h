#pragma once

#include "platform/foundation/FileURL.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {

// Whether an analysis root names an application bundle rather than a pseudo root (Possible
// Orphans, developer files): by its extension alone, whatever is on disk now.
inline bool countsAsApplicationBundle(const FileURL& url) { return text::lowercased(url.pathExtension()) == "app"; }

}  // namespace corvanta
