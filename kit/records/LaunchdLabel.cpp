/*
 * Checks launchd labels by hand, character by character, without a regular expression.
 */
#include "kit/records/LaunchdLabel.h"

namespace corvanta {
namespace {

bool isLetterOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

bool isLaunchdLabel(std::string_view text) {
    // The emptiness test must come first, as front() needs a character. The limit of 256 is the
    // first character plus 255 more.
    if (text.empty() || text.size() > 256 || !isLetterOrDigit(text.front())) return false;
    for (const char c : text.substr(1))
        if (!isLetterOrDigit(c) && c != '.' && c != '_' && c != '-') return false;
    return true;
}

}  // namespace corvanta
