#include "kit/analysis/AnalysisPrefilter.h"

#include <algorithm>

#include "kit/analysis/AnalysisEvidence.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {
namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool isAsciiAlphanumeric(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// `component` begins with `lowerPrefix`, ignoring ASCII case.
bool startsWithIgnoringCase(std::string_view component, std::string_view lowerPrefix) {
    if (component.size() < lowerPrefix.size()) return false;
    for (std::size_t index = 0; index < lowerPrefix.size(); ++index) {
        if (asciiLower(component[index]) != lowerPrefix[index]) return false;
    }
    return true;
}

// The application-name normalisation for ASCII text: lower case, letters and digits only.
std::string asciiNormalized(std::string_view text) {
    std::string result;
    for (const char c : text) {
        const char lower = asciiLower(c);
        if (isAsciiAlphanumeric(lower)) result.push_back(lower);
    }
    return result;
}

bool isLaunchdKind(FindingKind kind) { return kind == FindingKind::launchAgent || kind == FindingKind::launchDaemon; }

}  // namespace

AnalysisPrefilter::AnalysisPrefilter(const AppIdentity& identity, const FileURL& appURL)
    : identity_(identity), appURL_(appURL) {
    for (const auto& identifier : analysis::applicationIdentifiers(identity)) {
        if (!isAscii(identifier)) usable_ = false;
        identifiers_.push_back(text::lowercased(identifier));
    }
    const std::string name = MatchEngine::normalized(identity.name);
    if (text::graphemeCount(name) >= MatchEngine::minimumNameLength) {
        if (!isAscii(name)) usable_ = false;
        name_ = name;
    }
}

bool AnalysisPrefilter::pathCannotMatch(std::string_view path) const {
    if (!usable_ || !isAscii(path)) return false;
    std::size_t start = 0;
    while (start < path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view component = path.substr(start, end - start);
        for (const auto& identifier : identifiers_) {
            if (startsWithIgnoringCase(component, identifier)) return false;
        }
        start = end + 1;
    }
    if (name_) {
        const std::string fileName = paths::deletingPathExtension(paths::lastPathComponent(path));
        if (asciiNormalized(fileName).find(*name_) != std::string::npos) return false;
    }
    return true;
}

bool AnalysisPrefilter::excludes(const FileURL& item, const AppAnalyzer::SearchLocation& location) const {
    if (location.mode != AppAnalyzer::MatchMode::identifier || location.kind == FindingKind::groupContainer) return false;
    if (!pathCannotMatch(item.path)) return false;
    if (location.kind == FindingKind::container) {
        const auto owner = AppAnalyzer::containerRecordedOwner(item);
        return !owner || AppAnalyzer::bestOwnerMatch(*owner, identity_) == MatchEngine::IdentifierMatch::none;
    }
    if (isLaunchdKind(location.kind))
        return AppAnalyzer::launchEvidence(item, identity_, appURL_, location.isProtected).empty();
    return true;
}

}  // namespace corvanta
