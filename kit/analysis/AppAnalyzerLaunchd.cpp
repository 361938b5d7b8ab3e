/*
 * Reads launchd property lists and container metadata to tie them to an app. launchEvidence tries
 * the job's label first and the programs it runs second, and returns at most one reason;
 * userLaunchServiceIdentifier relies on it before giving out a label. containerRecordedOwner
 * supplies the owner named in a container's metadata. A file that cannot be read counts as no
 * match, not as an error.
 */
#include <algorithm>

#include "kit/matching/AnalysisEvidence.h"
#include "kit/analysis/AppAnalyzer.h"
#include "platform/plist/PropertyList.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {
namespace {

using IdentifierMatch = MatchEngine::IdentifierMatch;

// launchd definitions and container metadata are small; anything larger is not one.
constexpr std::size_t maxSmallPlistBytes = 1024 * 1024;

std::optional<PlistValue> readDictionary(const std::string& path) {
    auto value = readPropertyListFile(path, maxSmallPlistBytes);
    // The callers look values up by key, so a list or a string at the root is turned away here.
    if (!value || !value.value().dictionary()) return std::nullopt;
    return std::move(value).value();
}

// The programs a launch job runs: "Program", then "ProgramArguments" when it is a list of strings.
std::vector<std::string> programPaths(const PlistValue& definition) {
    std::vector<std::string> programs;
    if (const auto* program = definition.stringFor("Program")) programs.push_back(*program);
    const PlistValue* arguments = definition.find("ProgramArguments");
    if (arguments && arguments->array()) {
        const auto& list = *arguments->array();
        // One element that is not a string rejects the whole list, which is what allows the
        // unchecked dereference below. An empty list passes and adds nothing.
        const bool allStrings = std::all_of(list.begin(), list.end(), [](const PlistValue& v) { return v.string(); });
        if (allStrings) {
            // Later arguments count too, so a job running /bin/sh with a script inside the app
            // bundle is still recognised.
            for (const auto& argument : list) programs.push_back(*argument.string());
        }
    }
    return programs;
}

// `path` occurs in `text` and is followed there by "/" or the end, so that a job of
// "/Applications/Note.app Pro.app" is not taken for one of "/Applications/Note.app".
bool containsPathAtComponentBoundary(const std::string& text, const std::string& path) {
    // A failed hit does not end the search. For "/A/Note.app" in "/A/Note.app2 /A/Note.app/x", the
    // hit at 0 is followed by "2" and refused, and the one at 13 is followed by "/" and accepted.
    for (std::size_t at = text.find(path); at != std::string::npos; at = text.find(path, at + 1)) {
        const std::size_t end = at + path.size();
        if (end == text.size() || text[end] == '/') return true;
    }
    return false;
}

// Accepts alphanumeric characters, dots, hyphens and underscores, so a slash or space refuses the
// label. An empty label passes, which is why the caller tests for that itself.
bool isSafeLabel(const std::string& label) {
    // Lowercased first, so that "COM.Apple.x" is refused as well. The final dot leaves a label
    // such as "com.applepie.tool" alone.
    if (text::lowercased(label).starts_with("com.apple.")) return false;
    for (const char32_t scalar : text::scalars(label)) {
        if (!text::isAlphanumeric(scalar) && scalar != U'.' && scalar != U'-' && scalar != U'_') return false;
    }
    return true;
}

}  // namespace

std::vector<MatchEvidence> AppAnalyzer::launchEvidence(const FileURL& plist, const AppIdentity& identity,
                                                       const FileURL& appURL, bool isProtected) {
    if (plist.pathExtension() != "plist") return {};
    const auto definition = readDictionary(plist.path);
    if (!definition) return {};
    const std::string* labelValue = definition->stringFor("Label");
    // A missing label does not end the check, as the job may still be tied to the app by its
    // programs.
    const std::string label = labelValue ? *labelValue : std::string();

    for (const auto& identifier : analysis::applicationIdentifiers(identity)) {
        const IdentifierMatch match = MatchEngine::identifierMatch(label, identifier);
        if (match == IdentifierMatch::exact)
            return {analysis::makeEvidence(EvidenceKind::launchDefinition,
                                           "The launch job label " + label + " is exactly this app's identifier.", 45)};
        // In a protected folder a family label is passed over, leaving an exact label or a program
        // inside the bundle to prove the link.
        if (match == IdentifierMatch::family && !isProtected)
            return {analysis::makeEvidence(EvidenceKind::launchDefinition,
                                           "The launch job label " + label + " belongs to this app's identifier family.", 30)};
    }
    // Standardised because the comparison is plain text; the program strings are taken as the
    // definition spells them.
    const std::string appPath = paths::standardized(appURL.path);
    for (const auto& program : programPaths(*definition)) {
        if (containsPathAtComponentBoundary(program, appPath))
            return {analysis::makeEvidence(EvidenceKind::launchDefinition,
                                           "The launch job runs a program inside this app bundle.", 45)};
    }
    return {};
}

std::optional<std::string> AppAnalyzer::userLaunchServiceIdentifier(const FileURL& plist, const AppIdentity& identity,
                                                                    const FileURL& appURL) {
    // Passes false for isProtected, so a family label is enough here.
    if (launchEvidence(plist, identity, appURL, false).empty()) return std::nullopt;
    // launchEvidence hands back no label, so the file is read a second time, and that read can
    // fail on its own.
    const auto definition = readDictionary(plist.path);
    if (!definition) return std::nullopt;
    const std::string* label = definition->stringFor("Label");
    if (!label || label->empty() || !isSafeLabel(*label)) return std::nullopt;
    return *label;
}

std::optional<std::string> AppAnalyzer::containerRecordedOwner(const FileURL& container) {
    // The first file with a non-empty owner wins; one without it lets the next name be tried.
    for (const char* name : {".com.apple.containermanagerd.metadata.plist", "Container.plist"}) {
        const auto metadata = readDictionary(paths::appendingPathComponent(container.path, name));
        if (!metadata) continue;
        const std::string* owner = metadata->stringFor("MCMMetadataIdentifier");
        // The fallback key serves when the first is missing. An empty value under the first key
        // skips it and moves on to the next file.
        if (!owner) owner = metadata->stringFor("Identifier");
        if (owner && !owner->empty()) return *owner;
    }
    return std::nullopt;
}

}  // namespace corvanta
