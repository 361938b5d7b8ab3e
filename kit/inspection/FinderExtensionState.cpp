/*
 * Reads an extension's state out of the text a plug-in listing tool printed. The lines that
 * contain the bundle identifier are picked out first, and the first character of each is then
 * taken as its mark. Several lines may name one extension, so both readings combine the marks of
 * all of them.
 */
#include "kit/inspection/FinderExtensionState.h"

#include <algorithm>
#include <vector>

namespace corvanta::FinderExtensionState {
namespace {

// The views point into `output`, whose text must outlive them. A last line without a line break is
// kept, since substr takes an end of npos as the rest of the text.
std::vector<std::string_view> matchingLines(std::string_view output, std::string_view bundleIdentifier) {
    std::vector<std::string_view> lines;
    while (!output.empty()) {
        const auto end = output.find('\n');
        const std::string_view line = output.substr(0, end);
        if (!line.empty() && line.find(bundleIdentifier) != std::string_view::npos) lines.push_back(line);
        if (end == std::string_view::npos) break;
        output.remove_prefix(end + 1);
    }
    return lines;
}

// `line` must not be empty, which `matchingLines` ensures by dropping empty lines.
bool startsWithAny(std::string_view line, std::string_view characters) {
    return characters.find(line.front()) != std::string_view::npos;
}

}  // namespace

std::string_view description(Election election) {
    switch (election) {
        case Election::enabled: return "enabled";
        case Election::off: return "off";
        case Election::notFound: return "notFound";
        case Election::unknown: return "unknown";
    }
    return "unknown";
}

// One "+" or "!" line is enough for enabled, whatever the others say, while off needs every line
// to begin with a space, "-" or tab. Lines marked "-" and "?" together give unknown.
Election election(std::string_view output, std::string_view bundleIdentifier) {
    const auto lines = matchingLines(output, bundleIdentifier);
    // Has to come before the all_of below, which is true for an empty list and would report off.
    if (lines.empty()) return Election::notFound;
    if (std::any_of(lines.begin(), lines.end(), [](std::string_view l) { return startsWithAny(l, "+!"); }))
        return Election::enabled;
    if (std::all_of(lines.begin(), lines.end(), [](std::string_view l) { return startsWithAny(l, " -\t"); }))
        return Election::off;
    return Election::unknown;
}

// A mark that `election` would call unknown is simply false here.
std::optional<bool> isEnabled(std::string_view output, std::string_view bundleIdentifier) {
    const auto lines = matchingLines(output, bundleIdentifier);
    if (lines.empty()) return std::nullopt;
    return std::any_of(lines.begin(), lines.end(), [](std::string_view l) { return l.front() == '+'; });
}

}  // namespace corvanta::FinderExtensionState
