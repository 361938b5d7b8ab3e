#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QThreadPool>

namespace corvanta {

// Application icons for every view that shows one: each bundle's icon file is read and decoded once,
// on a worker thread, the first time a view asks for it, so only rows that are drawn cost anything.
// Until then, and for a bundle without a usable icon, views draw the generic tile.
class AppIconLoader : public QObject {
    Q_OBJECT
public:
    explicit AppIconLoader(QObject* parent = nullptr);
    ~AppIconLoader() override;

    // The bundle's icon, or a null image while it loads or when the bundle has none.
    QImage icon(const QString& bundlePath);
    // How many bundles' icons have been asked for so far.
    int requested() const { return int(icons_.size()); }

signals:
    // The icon of `bundlePath` has been read (it may be null: the tile stays).
    void loaded(const QString& bundlePath);

private:
    void finish(const QString& bundlePath, const QImage& icon);

    QHash<QString, QImage> icons_;
    QThreadPool pool_;
};

}  // namespace corvanta
