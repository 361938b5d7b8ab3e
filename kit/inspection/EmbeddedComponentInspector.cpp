/*
 * Describes what an application bundle carries inside it, as evidence sentences and as a list of
 * identifiers. A first pass lists four component folders and writes a sentence for each that has
 * entries; only login items are also opened for their bundle identifiers. A second pass reads the
 * launch-agent property lists for their labels. Both passes feed one set of identifiers, which
 * becomes the result's list at the end.
 */
#include "kit/inspection/EmbeddedComponentInspector.h"

#include <array>
#include <set>

#include "platform/foundation/BundleReader.h"
#include "platform/foundation/DirectoryListing.h"
#include "platform/foundation/Uuid.h"
#include "platform/plist/PropertyList.h"

namespace corvanta {
namespace {

struct ComponentFolder {
    std::string_view path;
    std::string_view noun;
};

// The order here is the order of the evidence. The second text is put into the sentence before the
// word "component".
constexpr std::array<ComponentFolder, 4> kComponentFolders = {{
    {"Contents/Library/LoginItems", "login item"},
    {"Contents/PlugIns", "extension or plug-in"},
    {"Contents/Library/SystemExtensions", "system extension"},
    {"Contents/Library/LaunchServices", "helper"},
}};
// Kept out of the table because its files count by the label read from them, not by their names.
constexpr std::string_view kLaunchAgentsFolder = "Contents/Library/LaunchAgents";
constexpr std::size_t kNamedEntries = 4;
constexpr std::size_t kMaxLaunchAgentPlistBytes = 1u << 20;

// Stops at `count` or at the end of the list, whichever comes first, so `count` may be larger than
// the list.
std::string joined(const std::vector<std::string>& items, std::size_t count) {
    std::string text;
    for (std::size_t index = 0; index < count && index < items.size(); ++index) {
        if (index > 0) text += ", ";
        text += items[index];
    }
    return text;
}

MatchEvidence embeddedEvidence(std::string explanation) {
    return {makeUuidString(), EvidenceKind::embeddedComponent, std::move(explanation), 0};
}

// Expects at least one entry. Six login items give "contains 6 login item components: " with the
// first four names, then ", and 2 more"; exactly four give no such ending.
std::string componentSentence(const std::vector<std::string>& entries, std::string_view noun) {
    const std::size_t count = entries.size();
    std::string text = "The app bundle contains " + std::to_string(count) + " " + std::string(noun) + " component" +
                       (count == 1 ? "" : "s") + ": " + joined(entries, kNamedEntries);
    if (count > kNamedEntries) text += ", and " + std::to_string(count - kNamedEntries) + " more";
    return text + ". These are contained inside the selected app bundle.";
}

// No value when the file cannot be read within the size limit or has no string under "Label"; the
// caller then passes over that file.
std::optional<std::string> launchAgentLabel(const std::string& plistPath) {
    const auto plist = readPropertyListFile(plistPath, kMaxLaunchAgentPlistBytes);
    if (!plist) return std::nullopt;
    const std::string* label = plist.value().stringFor("Label");
    return label ? std::optional(*label) : std::nullopt;
}

}  // namespace

EmbeddedComponentInspection EmbeddedComponentInspector::inspect(const FileURL& appURL) const {
    EmbeddedComponentInspection inspection;
    // A set, so that an identifier found both as a login item and as a launch-agent label is
    // returned once, and the result comes out sorted.
    std::set<std::string> identifiers;
    const DirectoryListingOptions visibleOnly{.skipHiddenItems = true};

    for (const auto& folder : kComponentFolders) {
        const std::string folderPath = paths::appendingPathComponent(appURL.path, folder.path);
        const auto entries = listDirectory(folderPath, visibleOnly);
        // A bundle seldom has all of these folders, so a failed listing ends only this folder's
        // turn.
        if (!entries || entries.value().empty()) continue;
        inspection.evidence.push_back(embeddedEvidence(componentSentence(entries.value(), folder.noun)));
        // The other folders give a sentence and no identifiers.
        if (!folder.path.ends_with("LoginItems")) continue;
        for (const auto& entry : entries.value()) {
            // An entry whose bundle or identifier cannot be read adds no identifier, though the
            // sentence above has already counted it.
            const auto bundle = BundleReader::read(paths::appendingPathComponent(folderPath, entry));
            if (auto identifier = bundle ? bundle->bundleIdentifier() : std::nullopt) identifiers.insert(std::move(*identifier));
        }
    }

    const std::string agentsPath = paths::appendingPathComponent(appURL.path, kLaunchAgentsFolder);
    // Keeps the listing's order and repeated labels: two files with the same label count as 2 in
    // the sentence but add one identifier.
    std::vector<std::string> labels;
    for (const auto& entry : listDirectory(agentsPath, visibleOnly).valueOr({})) {
        if (paths::pathExtension(entry) != "plist") continue;
        if (auto label = launchAgentLabel(paths::appendingPathComponent(agentsPath, entry))) labels.push_back(std::move(*label));
    }
    if (!labels.empty()) {
        identifiers.insert(labels.begin(), labels.end());
        // Every label is named here, unlike the component sentences, which stop after four.
        inspection.evidence.push_back(embeddedEvidence("The app bundle declares " + std::to_string(labels.size()) +
                                                       " user launch agent" + (labels.size() == 1 ? "" : "s") + ": " +
                                                       joined(labels, labels.size()) + "."));
    }
    inspection.identifiers.assign(identifiers.begin(), identifiers.end());
    return inspection;
}

}  // namespace corvanta
