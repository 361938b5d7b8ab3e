/*
 * Splits a text at line feeds in one pass; a carriage return before a line feed stays in its
 * piece.
 */
#include "kit/common/TextLines.h"

#include <algorithm>

namespace corvanta {

std::vector<std::string> nonEmptyLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (end > start) lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace corvanta
