/*
 * Finds, reads and decodes a bundle's icon in three steps: the path comes from the name in
 * Info.plist, the file is read into memory under a size cap, and one of its pictures is chosen and
 * shrunk. A step that fails gives an empty value which the next one passes on, so callers of load
 * see only a null image. No state is kept between calls.
 */
#include "app/views/icons/AppIconFile.h"

#include "platform/foundation/BundleReader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <array>

namespace corvanta::AppIconFile {
namespace {

constexpr std::array<const char*, 1> iconKeys{"CFBundleIconFile"};

// Asks for one byte past the cap, so an oversized file shows itself without being read whole.
QByteArray readCapped(const QString& path) {
    if (!QFileInfo(path).isFile()) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = file.read(maxIconFileBytes + 1);
    return bytes.size() > maxIconFileBytes ? QByteArray() : bytes;
}

}  // namespace

QString iconPath(const QString& bundlePath) {
    const auto info = BundleReader::read(bundlePath.toStdString(), iconKeys);
    if (!info) return {};
    const auto name = info->string("CFBundleIconFile");
    if (!name) return {};
    QString file = QString::fromStdString(*name);
    // A name that leaves Resources is not an icon the bundle holds.
    if (file.isEmpty() || file.contains(QLatin1Char('/')) || file == QLatin1String("..")) return {};
    // "AppIcon" becomes "AppIcon.icns", while "icon.png" stays as it is.
    if (QFileInfo(file).suffix().isEmpty()) file += QLatin1String(".icns");
    return bundlePath + QLatin1String("/Contents/Resources/") + file;
}

QImage decode(const QByteArray& bytes) {
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(16);
    // Below keptSide a wider picture wins; from there on only a narrower one that still reaches
    // keptSide does. Widths 64, 512 and 256 in that order pick 64, then 512, then 256, which is
    // scaled to 128 at the end.
    const auto better = [](int candidate, int current) {
        return current < keptSide ? candidate > current : candidate >= keptSide && candidate < current;
    };
    QImage best;
    // The count can be zero or negative when the format doesn't report one; a single read is still
    // tried.
    const int count = std::max(reader.imageCount(), 1);
    for (int index = 0; index < count; ++index) {
        if (index > 0 && !reader.jumpToImage(index)) break;
        const QSize size = reader.size();
        if (size.isValid() && (size.width() > maxSide || size.height() > maxSide)) continue;
        // Skips decoding a picture that would lose anyway. The reported size may be invalid, so
        // width and limits are checked again on the decoded image.
        if (size.isValid() && !best.isNull() && !better(size.width(), best.width())) continue;
        QImage image;
        if (!reader.read(&image) || image.isNull()) continue;
        if (image.width() > maxSide || image.height() > maxSide) continue;
        if (best.isNull() || better(image.width(), best.width())) best = std::move(image);
    }
    if (best.width() > keptSide || best.height() > keptSide)
        best = best.scaled(keptSide, keptSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return best;
}

QImage load(const QString& bundlePath) {
    const QString path = iconPath(bundlePath);
    if (path.isEmpty()) return {};
    const QByteArray bytes = readCapped(path);
    return bytes.isEmpty() ? QImage() : decode(bytes);
}

}  // namespace corvanta::AppIconFile
