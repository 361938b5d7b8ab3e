#pragma once

#include <QString>

class QWidget;

namespace corvanta {

// The visible widget tree under `root` as text, one widget a line, indented two spaces per level:
//   ClassName #objectName "text" symbol=name tooltip="…" disabled
// Parts that are empty are left out; symbol glyphs are named rather than printed. Hidden widgets and
// their children are skipped; so are separate windows other than the root.
QString uiDump(const QWidget& root);

}  // namespace corvanta
