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
// Larger pictures in a file are skipped; smaller ones are shown as they are.
inline constexpr int maxSide = 256;

QString iconPath(const QString& bundlePath);
QImage load(const QString& bundlePath);
// The largest picture in `bytes` (an .icns or .png file's contents) no wider than maxSide.
QImage decode(const QByteArray& bytes);

}  // namespace AppIconFile
}  // namespace corvanta
