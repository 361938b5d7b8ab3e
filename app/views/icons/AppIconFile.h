#pragma once

#include <QImage>
#include <QString>

namespace corvanta {

// The icon a bundle names in its Info.plist ("CFBundleIconFile", in Contents/Resources; ".icns" is
// added when the name has no extension), decoded from an .icns or .png file of at most
// maxIconFileBytes. A null image when the bundle names none or the file is missing, too large,
// not a regular file or does not decode; the caller then shows the generic tile. Safe on any thread.
namespace AppIconFile {

inline constexpr qint64 maxIconFileBytes = 4 * 1024 * 1024;
// Pictures wider than an .icns file can hold are skipped.
inline constexpr int maxSide = 1024;
// Icons are kept at most this wide: enough for the largest place one is shown.
inline constexpr int keptSide = 128;

QString iconPath(const QString& bundlePath);
QImage load(const QString& bundlePath);
// The picture in `bytes` (an .icns or .png file's contents) that shows best at keptSide: the
// smallest at least that wide, else the largest; scaled down to keptSide.
QImage decode(const QByteArray& bytes);

}  // namespace AppIconFile
}  // namespace corvanta
