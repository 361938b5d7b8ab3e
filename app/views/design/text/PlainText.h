#pragma once

#include <QString>

namespace corvanta {

// Names, paths, identifiers and texts read from disk shown as a tooltip exactly as they are: Qt reads
// any tooltip that looks like markup as rich text, so such a text is escaped into markup that shows
// it verbatim on one line. Every other text is returned unchanged.
QString plainToolTip(const QString& text);

}  // namespace corvanta
