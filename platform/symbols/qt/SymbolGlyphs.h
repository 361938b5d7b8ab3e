#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace corvanta {

// One SF Symbol name as the views write it, drawn with a glyph of the Material Icons font.
struct SymbolGlyph {
    std::string_view symbolName;
    std::string_view materialName;  // the icon's name in the Material Icons set, for readers of the table
    char32_t codepoint;
};

// Every symbol the application draws, one row each, sorted by symbolName.
std::span<const SymbolGlyph> symbolGlyphs();

// The Material Icons code point that stands for an SF Symbol name; nothing for a name not in the table.
std::optional<char32_t> glyphForSymbol(std::string_view symbolName);

}  // namespace corvanta
