/*
 * Connects an application's name to an installed Homebrew cask and removes that cask by running
 * brew. The candidate brew paths are tried in order, and the first one that answers settles the
 * result. Names and tokens are compared in a reduced form, but the token returned is the one brew
 * listed. A token has to pass the same syntax check before it can match and before it reaches the
 * uninstall command.
 */
#include "kit/inspection/HomebrewInspector.h"

#include "kit/common/TextTrimming.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {
namespace {

bool isLineBreak(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Pieces between line breaks of any kind (CR LF counts once), empty ones dropped.
std::vector<std::string> lines(std::string_view text) {
    std::vector<std::string> pieces;
    std::u32string current;
    for (const char32_t c : text::scalars(text)) {
        // In CR LF the CR closes the piece, and the LF then finds nothing gathered and adds none.
        if (!isLineBreak(c)) {
            current += c;
            continue;
        }
        if (!current.empty()) pieces.push_back(text::utf8(current));
        current.clear();
    }
    if (!current.empty()) pieces.push_back(text::utf8(current));
    return pieces;
}

// A leading "-" is refused because brew would take such an argument for an option. The empty test
// comes first, as front() needs a character.
bool isTokenSegment(std::string_view segment) {
    if (segment.empty() || segment.front() == '-' || segment == "." || segment == "..") return false;
    for (const char c : segment) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '@' || c == '.' || c == '_' ||
                             c == '+' || c == '-';
        if (!allowed) return false;
    }
    return true;
}

}  // namespace

HomebrewInspector::HomebrewInspector(const CommandRunning& runner, std::vector<std::string> brewPaths)
    : runner_(runner), brewPaths_(std::move(brewPaths)) {}

std::vector<std::string> HomebrewInspector::installedCaskTokens() const {
    for (const auto& brew : brewPaths_) {
        const auto listing = runner_.run(brew, {"list", "--cask"});
        // Only a brew whose run gave no output value is passed over. One that ran and listed
        // nothing ends the search with an empty list.
        if (!listing) continue;
        std::vector<std::string> tokens;
        for (const auto& line : lines(*listing)) {
            std::string token = trimmingWhitespace(line);
            if (!token.empty()) tokens.push_back(std::move(token));
        }
        return tokens;
    }
    return {};
}

// "Visual Studio Code" and "visual-studio-code" both become "visualstudiocode". The result is for
// comparison only and cannot be given to brew.
std::string HomebrewInspector::normalize(std::string_view value) {
    std::u32string kept;
    for (const char32_t c : text::scalars(text::lowercased(value)))
        if (text::isLetter(c) || text::isNumber(c)) kept += c;
    return text::utf8(kept);
}

// Splits at every slash and keeps empty segments, so "user/tap/name" passes with three, "tap/name"
// fails with two, and "a//b" fails on its empty middle one.
bool HomebrewInspector::isCaskToken(std::string_view token) {
    std::vector<std::string_view> segments;
    for (std::size_t start = 0;;) {
        const auto slash = token.find('/', start);
        segments.push_back(token.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    if (segments.size() != 1 && segments.size() != 3) return false;
    for (const auto segment : segments)
        if (!isTokenSegment(segment)) return false;
    return true;
}

std::optional<std::string> HomebrewInspector::matchingCaskToken(std::string_view applicationName,
                                                                const std::vector<std::string>& tokens) {
    const std::string wanted = normalize(applicationName);
    // A name of punctuation alone reduces to nothing and would otherwise equal a token such as
    // "+", which reduces to nothing as well.
    if (wanted.empty()) return std::nullopt;
    for (const auto& token : tokens)
        if (isCaskToken(token) && normalize(token) == wanted) return token;
    return std::nullopt;
}

// Runs brew's listing anew on each call; for several names, get the tokens once and use
// `matchingCaskToken`.
std::optional<std::string> HomebrewInspector::caskToken(std::string_view applicationName) const {
    return matchingCaskToken(applicationName, installedCaskTokens());
}

HomebrewCaskUninstallResult HomebrewInspector::uninstallCask(std::string_view token) const {
    // Trimmed before the check, since a space or line break around the token would make it fail.
    const std::string trimmed = trimmingWhitespaceAndNewlines(token);
    if (trimmed.empty() || !isCaskToken(trimmed)) return {false, "No Homebrew cask token to reconcile."};
    for (const auto& brew : brewPaths_) {
        const CommandResult result = runner_.runWithStatus(brew, {"uninstall", "--cask", "--force", trimmed});
        // Status -1 moves on to the next path. Any other status is final, so an uninstall that
        // brew itself reports as failed is not repeated with another brew.
        if (result.status == -1) continue;
        return {result.status == 0, result.output};
    }
    return {false, "Homebrew was not found; nothing to reconcile."};
}

}  // namespace corvanta
