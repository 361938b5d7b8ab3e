/*
 * Decides from text alone whether a file name carries a bundle identifier, whether an installed
 * application accounts for it, and which developer it points to. A name is first stripped and
 * checked to get an identifier, which the other rules then test for installed owners, test data
 * and shared software kits. Matching works on whole dotted labels and mostly on lower-cased text,
 * so a caller's set of installed identifiers must be lower-cased already. The word and prefix
 * tables are constant and shared by all calls.
 */
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "kit/orphans/OrphanScanner.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {
namespace {

// The order matters because each suffix is tried once: "com.acme.Tool.plist.savedState" loses both
// endings, while "com.acme.Tool.savedState.plist" loses only ".plist".
constexpr std::array<std::string_view, 4> strippedNameSuffixes = {".savedState", ".plist", ".lockfile", ".cache"};

// Compared with lower-cased text, so entries must be lower case. The final dot keeps an identifier
// such as "com.applepie.tool" from matching.
constexpr std::array<std::string_view, 3> systemIdentifierPrefixes = {"com.apple.", "group.com.apple.",
                                                                      "systemgroup.com.apple."};

// Two-letter country codes and words such as "io" need no entry, since isReverseDNSPrefix accepts
// any two-character label.
constexpr std::array<std::string_view, 17> reverseDNSWords = {"com",  "org",   "net",  "edu",  "gov", "mil",
                                                              "dev",  "app",   "xyz",  "info", "biz", "cloud",
                                                              "tech", "name",  "pro",  "mobi", "int"};

// Hosts where the vendor is the account under the host, so the first three labels.
const std::set<std::string>& multiTenantHostPrefixes() {
    static const std::set<std::string> prefixes = {
        "io.github", "com.github", "io.gitlab",      "com.gitlab",     "org.gitlab",     "io.bitbucket",
        "org.bitbucket", "net.sourceforge", "io.sourceforge", "com.googlecode", "io.gitea", "com.gitea"};
    return prefixes;
}

}  // namespace

std::vector<std::string> OrphanScanner::identifierLabels(std::string_view identifier) {
    std::vector<std::string> result;
    std::size_t start = 0;
    // The bound includes the size itself, so a trailing dot leads to one last empty piece, which
    // is dropped: "a..b." gives "a" and "b". Empty text gives an empty list, so callers check
    // before using front().
    while (start <= identifier.size()) {
        const auto dot = identifier.find('.', start);
        const auto end = dot == std::string_view::npos ? identifier.size() : dot;
        if (end > start) result.emplace_back(identifier.substr(start, end - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return result;
}

namespace {

// Judged per user-perceived character by its base scalar, so a decomposed "ü" is a letter.
bool isIdentifierLabel(std::string_view label) {
    // ASCII labels take a plain byte test; only other text pays for splitting into characters.
    if (text::isASCII(label)) {
        return std::all_of(label.begin(), label.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        });
    }
    for (const auto& character : text::graphemes(label)) {
        const auto base = text::scalars(character).front();
        if (!(text::isLetter(base) || text::isNumber(base) || character == "-" || character == "_")) return false;
    }
    return true;
}

// The count must not exceed the number of pieces; vendorPrefix makes sure of that before calling.
std::string joined(const std::vector<std::string>& pieces, std::size_t count) {
    std::string result;
    for (std::size_t index = 0; index < count; ++index) {
        if (index > 0) result += '.';
        result += pieces[index];
    }
    return result;
}

bool continuesWith(std::string_view text, std::string_view prefix, std::string_view separators) {
    // The size test comes first so that the index one past the prefix is valid. Text equal to the
    // prefix is not a continuation.
    return text.size() > prefix.size() && text.starts_with(prefix) &&
           separators.find(text[prefix.size()]) != std::string_view::npos;
}

}  // namespace

const std::set<std::string>& OrphanScanner::knownSharedSDKComponentPrefixes() {
    static const std::set<std::string> prefixes = {
        "org.sparkle-project.Sparkle", "com.hackemist.SDImageCache",      "com.google.gmp.measurement",
        "com.google.firebase",         "com.segment.storage",             "com.facebook.sdk",
        "com.microsoft.appcenter",     "com.breakpad.crash_report_sender", "com.revenuecat.user_defaults",
        "com.revenuecat.purchases"};
    return prefixes;
}

std::optional<std::string> OrphanScanner::inferredBundleIdentifier(std::string_view name) {
    std::string identifier(name);
    for (const auto suffix : strippedNameSuffixes) {
        if (identifier.ends_with(suffix)) identifier.resize(identifier.size() - suffix.size());
    }
    const auto pieces = identifierLabels(identifier);
    // A name such as "notes.plist" ends here, with one label left after stripping.
    if (pieces.size() < 3) return std::nullopt;
    for (const auto& piece : pieces) {
        if (!isIdentifierLabel(piece)) return std::nullopt;
    }
    const auto lower = text::lowercased(identifier);
    for (const auto prefix : systemIdentifierPrefixes) {
        if (lower.starts_with(prefix)) return std::nullopt;
    }
    // The case is kept as written; callers lower-case it when they compare.
    return identifier;
}

bool OrphanScanner::hasInstalledOwner(std::string_view identifier, const std::set<std::string>& installedLower) {
    const auto lower = text::lowercased(identifier);
    // The identifier itself or one of its dotted parents.
    for (std::size_t end = lower.size();;) {
        if (installedLower.contains(lower.substr(0, end))) return true;
        // An empty identifier or one with a leading dot gets here, and end - 1 would wrap around.
        if (end == 0) break;
        end = lower.rfind('.', end - 1);
        if (end == std::string::npos) break;
    }
    // A child: the first installed identifier after the identifier followed by "." would be one.
    const auto childPrefix = lower + ".";
    // Strings sharing a prefix sit together in a sorted set, so one lookup settles it. The added
    // dot means "com.acme.tool2" is not a child of "com.acme.tool".
    const auto child = installedLower.lower_bound(childPrefix);
    return child != installedLower.end() && child->starts_with(childPrefix);
}

bool OrphanScanner::isLikelyTestFixture(std::string_view identifier) {
    const auto lower = text::lowercased(identifier);
    // Tested before the reverse-DNS check below, which would return false for anything starting
    // with "com".
    if (lower == "com.example" || lower.starts_with("com.example.")) return true;
    const auto pieces = identifierLabels(identifier);
    if (pieces.empty()) return false;
    if (isReverseDNSPrefix(pieces.front())) return false;
    if (text::lowercased(pieces.front()) == "test" || pieces.front().ends_with("Tests")) return true;
    // Only labels between the first and the last count: "build.verify.tool" matches,
    // "build.tool.verify" does not.
    for (std::size_t index = 1; index + 1 < pieces.size(); ++index) {
        if (text::lowercased(pieces[index]) == "verify") return true;
    }
    return false;
}

bool OrphanScanner::isKnownSharedSDKComponent(std::string_view identifier) {
    // Lower-cased once, on the first call; C++ makes this initialisation safe when several threads
    // arrive together.
    static const std::vector<std::string> prefixesLower = [] {
        std::vector<std::string> lowered;
        for (const auto& prefix : knownSharedSDKComponentPrefixes()) lowered.push_back(text::lowercased(prefix));
        return lowered;
    }();
    const auto lower = text::lowercased(identifier);
    for (const auto& prefixLower : prefixesLower) {
        // "com.google.firebase-core" matches here, but "com.google.firebasex" does not, as no
        // separator follows the prefix.
        if (lower == prefixLower || continuesWith(lower, prefixLower, ".-_")) return true;
    }
    return false;
}

std::optional<std::string> OrphanScanner::vendorPrefix(std::string_view identifier) {
    const auto pieces = identifierLabels(identifier);
    if (pieces.size() < 3 || !isReverseDNSPrefix(pieces.front())) return std::nullopt;
    const auto candidate = text::lowercased(joined(pieces, 2));
    // "com.acme.Tool" gives "com.acme", while "io.github.acme.tool" needs the third label and
    // gives "io.github.acme". With just three labels under such a host, nothing follows the
    // account, so there is no result.
    if (!multiTenantHostPrefixes().contains(candidate)) return candidate;
    if (pieces.size() == 3) return std::nullopt;
    return text::lowercased(joined(pieces, 3));
}

bool OrphanScanner::isReverseDNSPrefix(std::string_view label) {
    const auto lower = text::lowercased(label);
    for (const auto word : reverseDNSWords) {
        if (lower == word) return true;
    }
    return text::graphemeCount(label) == 2;
}

}  // namespace corvanta
