/*
 * Trims a text at both ends by comparing it with lists of encoded characters, so a multi-byte
 * space goes as a whole. Both public functions share one template and differ only in the sets they
 * pass.
 */
#include "kit/common/TextTrimming.h"

#include <array>

namespace corvanta {
namespace {

// UTF-8 forms of tab and the Zs characters.
constexpr std::array<std::string_view, 18> kWhitespace = {
    "\t", " ", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005",
    "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u202F", "\u205F", "\u3000"};
constexpr std::array<std::string_view, 7> kNewlines = {"\n", "\v", "\f", "\r", "\u0085", "\u2028", "\u2029"};

// Each round removes one piece, and the loop repeats until no set matches, so a mixed run such as
// space, line feed, tab goes entirely. No piece is empty, so an emptied text ends both loops.
template <typename... Sets>
std::string trimming(std::string_view text, const Sets&... sets) {
    const auto dropPrefix = [&](const auto& set) {
        for (const auto piece : set) {
            if (text.starts_with(piece)) {
                text.remove_prefix(piece.size());
                return true;
            }
        }
        return false;
    };
    const auto dropSuffix = [&](const auto& set) {
        for (const auto piece : set) {
            if (text.ends_with(piece)) {
                text.remove_suffix(piece.size());
                return true;
            }
        }
        return false;
    };
    while ((dropPrefix(sets) || ...)) {}
    while ((dropSuffix(sets) || ...)) {}
    // Until here `text` is only a shrinking view of the caller's bytes.
    return std::string(text);
}

}  // namespace

std::string trimmingWhitespace(std::string_view text) { return trimming(text, kWhitespace); }

std::string trimmingWhitespaceAndNewlines(std::string_view text) { return trimming(text, kWhitespace, kNewlines); }

}  // namespace corvanta
