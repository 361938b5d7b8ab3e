#pragma once

#include "platform/foundation/FileURL.h"

#include <QHash>
#include <QPixmap>

namespace corvanta {

// Application icons for the sidebar: the bundle's own PNG icon when its resources hold one, else the
// generic application tile. Each bundle is looked up once; rows ask the provider, never cache.
class AppIconProvider {
public:
    explicit AppIconProvider(int side) : side_(side) {}

    QPixmap icon(const FileURL& bundle);
    int lookups() const { return lookups_; }

private:
    QPixmap load(const FileURL& bundle) const;

    int side_;
    int lookups_ = 0;
    QHash<QString, QPixmap> cache_;
};

}  // namespace corvanta
