#pragma once

#include <QFont>
#include <QString>

#include <string_view>

namespace corvanta {

// The Material Icons font file of Debian's fonts-material-design-icons-iconfont.
inline constexpr const char* materialIconsFontPath =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

// The symbol font at a pixel size (rounded to whole pixels), without falling back to other fonts so a
// missing glyph shows as missing. The file is registered on first use; needs a QGuiApplication.
QFont symbolFont(int pixelSize);

// The text that draws an SF Symbol in symbolFont; empty for a name the symbol table lacks.
QString symbolText(std::string_view symbolName);

}  // namespace corvanta
