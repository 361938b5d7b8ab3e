#include "app/views/icons/AppIconLoader.h"

#include "app/views/icons/AppIconFile.h"

namespace corvanta {

AppIconLoader::AppIconLoader(QObject* parent) : QObject(parent) {
    pool_.setMaxThreadCount(2);
    // The image readers are loaded on first use; here that is while the window is being made, rather
    // than when the first row's icon is waited for.
    pool_.start([] { AppIconFile::decode({}); });
}

// Running loads call back here, so they end first.
AppIconLoader::~AppIconLoader() { pool_.waitForDone(); }

QImage AppIconLoader::icon(const QString& bundlePath) {
    if (const auto found = icons_.constFind(bundlePath); found != icons_.constEnd()) return *found;
    icons_.insert(bundlePath, QImage());
    pool_.start([this, bundlePath] {
        QImage icon = AppIconFile::load(bundlePath);
        QMetaObject::invokeMethod(this, [this, bundlePath, icon = std::move(icon)] { finish(bundlePath, icon); },
                                  Qt::QueuedConnection);
    });
    return {};
}

void AppIconLoader::finish(const QString& bundlePath, const QImage& icon) {
    icons_.insert(bundlePath, icon);
    emit loaded(bundlePath);
}

}  // namespace corvanta
