/*
 * Maps symbol names to code points of the icon font through a constant table built into the
 * program. The table's order is part of its contract: the lookup is a binary search, and a
 * compile-time check refuses a table on which that search could miss a row. Nothing is allocated
 * or changed at run time, so lookups need no setup and may come from several threads at once.
 */
#include "platform/symbols/qt/SymbolGlyphs.h"

#include <algorithm>
#include <array>

namespace corvanta {
namespace {

// Closest Material Icons shape for each SF Symbol; where the set has no match (two gears, a folder
// with a question mark) the nearest meaning is used.
constexpr std::array table{
    SymbolGlyph{"1.circle", "looks_one", 0xe400},
    SymbolGlyph{"2.circle", "looks_two", 0xe401},
    SymbolGlyph{"3.circle", "looks_3", 0xe3fb},
    SymbolGlyph{"4.circle", "looks_4", 0xe3fd},
    SymbolGlyph{"5.circle", "looks_5", 0xe3fe},
    SymbolGlyph{"archivebox", "archive", 0xe149},
    SymbolGlyph{"arrow.clockwise", "refresh", 0xe5d5},
    SymbolGlyph{"arrow.counterclockwise", "replay", 0xe042},
    SymbolGlyph{"arrow.down", "arrow_downward", 0xe5db},
    SymbolGlyph{"arrow.up", "arrow_upward", 0xe5d8},
    SymbolGlyph{"arrow.up.arrow.down", "swap_vert", 0xe8d5},
    SymbolGlyph{"arrow.up.forward.app", "open_in_new", 0xe89e},
    SymbolGlyph{"arrow.uturn.forward", "redo", 0xe15a},
    SymbolGlyph{"bolt.horizontal.circle", "offline_bolt", 0xe932},
    SymbolGlyph{"bolt.slash", "flash_off", 0xe3e6},
    SymbolGlyph{"calendar.badge.clock", "event_repeat", 0xeb7b},
    SymbolGlyph{"camera.viewfinder", "center_focus_weak", 0xe3b5},
    SymbolGlyph{"checklist", "checklist", 0xe6b1},
    SymbolGlyph{"checkmark", "check", 0xe5ca},
    SymbolGlyph{"checkmark.circle", "check_circle_outline", 0xe92d},
    SymbolGlyph{"checkmark.circle.fill", "check_circle", 0xe86c},
    SymbolGlyph{"checkmark.seal", "verified", 0xef76},
    SymbolGlyph{"checkmark.shield", "verified_user", 0xe8e8},
    SymbolGlyph{"checkmark.square", "check_box", 0xe834},
    SymbolGlyph{"checkmark.square.fill", "check_box", 0xe834},
    SymbolGlyph{"chevron.left.forwardslash.chevron.right", "code", 0xe86f},
    SymbolGlyph{"chevron.right", "chevron_right", 0xe5cc},
    SymbolGlyph{"clock", "schedule", 0xe8b5},
    SymbolGlyph{"clock.arrow.circlepath", "history", 0xe889},
    SymbolGlyph{"contextualmenu.and.cursorarrow", "ads_click", 0xe762},
    SymbolGlyph{"doc", "insert_drive_file", 0xe24d},
    SymbolGlyph{"doc.on.doc", "content_copy", 0xe14d},
    SymbolGlyph{"doc.text", "description", 0xe873},
    SymbolGlyph{"doc.text.magnifyingglass", "find_in_page", 0xe880},
    SymbolGlyph{"doc.zipper", "folder_zip", 0xeb2c},
    SymbolGlyph{"exclamationmark.triangle", "warning_amber", 0xf083},
    SymbolGlyph{"exclamationmark.triangle.fill", "warning", 0xe002},
    SymbolGlyph{"eye", "visibility", 0xe8f4},
    SymbolGlyph{"film", "movie", 0xe02c},
    SymbolGlyph{"folder", "folder", 0xe2c7},
    SymbolGlyph{"gear", "settings", 0xe8b8},
    SymbolGlyph{"gearshape.2", "miscellaneous_services", 0xf10c},
    SymbolGlyph{"gearshape.2.fill", "miscellaneous_services", 0xf10c},
    SymbolGlyph{"gearshape.fill", "settings", 0xe8b8},
    SymbolGlyph{"hammer", "handyman", 0xf10b},
    SymbolGlyph{"info.circle", "info_outline", 0xe88f},
    SymbolGlyph{"key.fill", "vpn_key", 0xe0da},
    SymbolGlyph{"lightbulb", "lightbulb_outline", 0xe90f},
    SymbolGlyph{"link", "link", 0xe157},
    SymbolGlyph{"lock.fill", "lock", 0xe897},
    SymbolGlyph{"lock.open", "lock_open", 0xe898},
    SymbolGlyph{"lock.shield", "security", 0xe32a},
    SymbolGlyph{"macwindow", "web_asset", 0xe069},
    SymbolGlyph{"magnifyingglass", "search", 0xe8b6},
    SymbolGlyph{"music.note", "music_note", 0xe405},
    SymbolGlyph{"pause.circle.fill", "pause_circle_filled", 0xe035},
    SymbolGlyph{"person.2.badge.gearshape", "manage_accounts", 0xf02e},
    SymbolGlyph{"photo", "photo", 0xe410},
    SymbolGlyph{"puzzlepiece.extension", "extension", 0xe87b},
    SymbolGlyph{"questionmark.circle", "help_outline", 0xe8fd},
    SymbolGlyph{"questionmark.folder", "folder_open", 0xe2c8},
    SymbolGlyph{"scroll", "receipt_long", 0xef6e},
    SymbolGlyph{"shield.lefthalf.filled", "shield", 0xe9e0},
    SymbolGlyph{"shippingbox", "inventory_2", 0xe1a1},
    SymbolGlyph{"shippingbox.and.arrow.backward", "unarchive", 0xe169},
    SymbolGlyph{"shippingbox.fill", "inventory_2", 0xe1a1},
    SymbolGlyph{"signature", "gesture", 0xe155},
    SymbolGlyph{"slider.horizontal.3", "tune", 0xe429},
    SymbolGlyph{"sparkles.rectangle.stack", "auto_awesome_motion", 0xe661},
    SymbolGlyph{"square", "check_box_outline_blank", 0xe835},
    SymbolGlyph{"square.stack.3d.up", "layers", 0xe53b},
    SymbolGlyph{"trash", "delete_outline", 0xe92e},
    SymbolGlyph{"trash.fill", "delete", 0xe872},
    SymbolGlyph{"xmark", "close", 0xe5cd},
    SymbolGlyph{"xmark.circle.fill", "cancel", 0xe5c9},
    SymbolGlyph{"xmark.octagon.fill", "report", 0xe160},
};

// Compares each row with the one before it, which is enough to prove the whole order. The
// comparison is strict, so two equal names fail as well as two swapped ones. Names compare byte by
// byte, and a name sorts before its own extensions: "checkmark.circle" comes before
// "checkmark.circle.fill", and digits come before letters, so "1.circle" precedes "archivebox".
constexpr bool sortedByName() {
    for (std::size_t i = 1; i < table.size(); ++i)
        if (!(table[i - 1].symbolName < table[i].symbolName)) return false;
    return true;
}
// A new row in the wrong place stops the build here; otherwise the binary search could silently
// report names as unknown although they are in the table.
static_assert(sortedByName(), "the symbol table must stay sorted and free of duplicates");

}  // namespace

// The span refers to the table itself, which lives as long as the program, so callers may keep it
// without copying the rows.
std::span<const SymbolGlyph> symbolGlyphs() {
    return table;
}

// The match is exact and case-sensitive; there is no fallback from a variant to its base name, so
// each variant in use needs its own row. Different names may share a code point, as "gear" and
// "gearshape.fill" both give 0xe8b8, so a code point does not lead back to one name.
std::optional<char32_t> glyphForSymbol(std::string_view symbolName) {
    // Finds the first row whose name is not less than the one asked for, which is either the match
    // or the place where it would stand. For "folder.fill" the search passes "folder" and stops at
    // "gear".
    const auto found = std::lower_bound(table.begin(), table.end(), symbolName,
                                        [](const SymbolGlyph& row, std::string_view name) { return row.symbolName < name; });
    // The end test has to come first, since a name that sorts after "xmark.octagon.fill" leaves no
    // row to look at. The second test turns away a mere neighbour: "folder.fill" stopped at
    // "gear", so the answer is nothing. An empty name stops at the first row and fails the same
    // way.
    if (found == table.end() || found->symbolName != symbolName) return std::nullopt;
    return found->codepoint;
}

}  // namespace corvanta
