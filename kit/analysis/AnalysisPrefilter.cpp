/*
 * Decides which search results can be dropped before the full evaluation. The constructor prepares
 * the application's identifiers and name and collects the identifiers of the other applications.
 * excludes then tries the plain path test, and reads an item's own records only when the path
 * shows no tie. Where ASCII rules cannot settle a comparison, the item is kept.
 */
#include "kit/analysis/AnalysisPrefilter.h"

#include <algorithm>

#include "kit/matching/AnalysisEvidence.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {
namespace {

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `component` begins with `lowerPrefix`, ignoring ASCII case.
bool startsWithIgnoringCase(std::string_view component, std::string_view lowerPrefix) {
    // Only `component` is folded here, so the prefix must arrive in lower case.
    if (component.size() < lowerPrefix.size()) return false;
    for (std::size_t index = 0; index < lowerPrefix.size(); ++index) {
        if (asciiLower(component[index]) != lowerPrefix[index]) return false;
    }
    return true;
}

bool isLaunchdKind(FindingKind kind) { return kind == FindingKind::launchAgent || kind == FindingKind::launchDaemon; }

}  // namespace

AnalysisPrefilter::AnalysisPrefilter(const AppIdentity& identity, const FileURL& appURL,
                                     const std::vector<MatchEngine::PreparedIdentity>& coInstalled)
    : identity_(identity), appURL_(appURL) {
    for (const auto& other : coInstalled) {
        for (const std::string* identifier : {&other.bundleIdentifier, &other.signingIdentifier})
            if (!identifier->empty()) otherIdentifiers_.insert(*identifier);
    }
    for (const auto& identifier : analysis::applicationIdentifiers(identity)) {
        // One identifier outside ASCII switches the whole filter off: pathCannotMatch then answers
        // false for each path and excludes drops nothing.
        if (!text::isASCII(identifier)) usable_ = false;
        identifiers_.push_back(text::lowercased(identifier));
    }
    const std::string name = MatchEngine::normalized(identity.name);
    // A shorter name is left unset and not compared, so it cannot switch the filter off either.
    if (text::graphemeCount(name) >= MatchEngine::minimumNameLength) {
        if (!text::isASCII(name)) usable_ = false;
        name_ = name;
    }
}

bool AnalysisPrefilter::pathCannotMatch(std::string_view path) const {
    if (!usable_ || !text::isASCII(path)) return false;
    std::size_t start = 0;
    // "/Library/Caches/com.example.app.plist" gives an empty component, "Library", "Caches" and
    // "com.example.app.plist"; the last begins with the identifier "com.example.app", so the item
    // is kept.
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
        // The name counts anywhere in the file name, while an identifier counts only at the start
        // of a component.
        if (MatchEngine::normalized(fileName).find(*name_) != std::string::npos) return false;
    }
    return true;
}

bool AnalysisPrefilter::namedForAnotherApplication(const FileURL& item) const {
    if (otherIdentifiers_.empty()) return false;
    const MatchEngine::PreparedItem prepared(item);
    return std::any_of(prepared.candidates.begin(), prepared.candidates.end(),
                       [&](const std::string& candidate) { return otherIdentifiers_.contains(candidate); });
}

bool AnalysisPrefilter::excludes(const FileURL& item, const AppAnalyzer::SearchLocation& location) const {
    // Items of other match modes and group containers go straight to the full evaluation.
    if (location.mode != AppAnalyzer::MatchMode::identifier || location.kind == FindingKind::groupContainer) return false;
    if (!pathCannotMatch(item.path)) return false;
    const bool readsOwnRecords = location.kind == FindingKind::container || isLaunchdKind(location.kind);
    // Those records are read only where they could make the item this application's.
    if (readsOwnRecords && namedForAnotherApplication(item)) return true;
    if (location.kind == FindingKind::container) {
        const auto owner = AppAnalyzer::containerRecordedOwner(item);
        // A container without a recorded owner has nothing left to tie it to the application, so
        // it is dropped like one with an unrelated owner.
        return !owner || AppAnalyzer::bestOwnerMatch(*owner, identity_) == MatchEngine::IdentifierMatch::none;
    }
    if (isLaunchdKind(location.kind))
        return AppAnalyzer::launchEvidence(item, identity_, appURL_, location.isProtected).empty();
    return true;
}

}  // namespace corvanta
