/*
 * Renders engine results as plain text, one line per result with fields split by " | " and the
 * reasons indented below. Paths go through relative() and optional texts through optionalText(),
 * while withSizes decides whether findings and leftover rows carry a size column. finding()
 * supplies the rows for both analysis() and orphanGroups(). digest() reduces any text to a 64-bit
 * number.
 */
#include "testing/EngineOutputText.h"

namespace corvanta {
namespace {

// A present but empty text prints as nothing, so it stays distinct from an absent one.
std::string optionalText(const std::optional<std::string>& text) { return text ? *text : "-"; }

std::string laneText(TriageLane lane) {
    switch (lane) {
    case TriageLane::safeToPurge: return "safeToPurge";
    case TriageLane::review: return "review";
    case TriageLane::likelyWanted: return "likelyWanted";
    }
    // Reached only by a value outside the listed lanes.
    return "?";
}

}  // namespace

std::string EngineOutputText::relative(const std::string& path) const {
    // With root /tmp/h, /tmp/h/Library becomes ~/Library. The empty check matters because every
    // path starts with an empty string and would otherwise gain a "~".
    if (!root.empty() && path.starts_with(root)) return "~" + path.substr(root.size());
    return path;
}

std::string EngineOutputText::finding(const FileFinding& finding) const {
    std::string text = relative(finding.url.path) + (finding.url.isDirectory ? "/" : "") + " | " +
                       std::string(toString(finding.kind)) + " | " + std::string(toString(finding.confidence)) + " | " +
                       std::to_string(finding.score) + (finding.isProtectedLocation ? " | protected" : "") +
                       " | " + optionalText(finding.displayName);
    // An unknown size prints "-", which keeps it apart from a known size of 0.
    if (withSizes) text += " | " + (finding.byteCount ? std::to_string(*finding.byteCount) : "-");
    text += "\n";
    for (const auto& reason : finding.evidence)
        text += "    " + std::string(toString(reason.kind)) + " " + std::to_string(reason.weight) + ": " + reason.explanation + "\n";
    return text;
}

std::string EngineOutputText::analysis(const AnalysisSnapshot& snapshot) const {
    const AppIdentity& identity = snapshot.identity;
    std::string text = "application " + relative(snapshot.appURL.path) + (snapshot.isApplicationRunning ? " running" : "") + "\n";
    text += "identity " + identity.name + " | " + optionalText(identity.bundleIdentifier) + " | " +
            optionalText(identity.signingIdentifier) + " | " + optionalText(identity.teamIdentifier) + "\n";
    for (const auto& receipt : identity.packageReceipts) text += "receipt " + receipt + "\n";
    // An absent list is treated like an empty one and prints no lines.
    for (const auto& group : identity.applicationGroups.value_or(std::vector<std::string>{})) text += "group " + group + "\n";
    for (const auto& label : identity.backgroundServiceIdentifiers.value_or(std::vector<std::string>{}))
        text += "service " + label + "\n";
    // The loop variable hides the method of the same name, so this-> is required.
    for (const auto& finding : snapshot.findings) text += this->finding(finding);
    return text;
}

std::string EngineOutputText::orphanGroups(const std::vector<OrphanGroup>& groups) const {
    std::string text;
    for (const auto& group : groups) {
        text += "group " + group.suspectedBundleIdentifier + "\n";
        // The two extra spaces indent only the finding's first line; its evidence lines keep their
        // own four.
        for (const auto& finding : group.findings) text += "  " + this->finding(finding);
    }
    return text;
}

std::string EngineOutputText::leftoverRows(const std::vector<LeftoverRow>& rows) const {
    std::string text;
    for (const auto& row : rows) {
        // The root marker appears only when it applies and comes before the size, so the number of
        // columns varies between rows.
        text += relative(row.path.str()) + " | " + row.name.str() + " | " + std::string(row.kindSymbol) + " | " +
                std::string(row.kindLabel) + " | " + (row.isDirectory ? "folder" : "item") + " | " + (row.originalLocation ? row.originalLocation->str() : "-") + " | " +
                laneText(row.triageLane) + (row.isRootOwned ? " | root" : "");
        if (withSizes) text += " | " + (row.sizeBytes ? std::to_string(*row.sizeBytes) : "-");
        text += "\n";
        for (const auto reason : row.triageReasons) text.append("    ").append(reason).append("\n");
    }
    return text;
}

std::string EngineOutputText::applications(const std::vector<InstalledApplication>& applications) const {
    std::string text;
    for (const auto& application : applications)
        text += relative(application.url.path) + " | " + application.name + " | " +
                optionalText(application.bundleIdentifier) + " | " + optionalText(application.version) +
                (application.isSystemApplication ? " | system" : "") + "\n";
    return text;
}

std::uint64_t EngineOutputText::digest(std::string_view text) {
    // These are the 64-bit FNV-1a start value and prime. Empty text returns the start value, and
    // the multiplication wraps modulo 2^64 by design.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would sign-extend and change the digest, so the
        // cast keeps it equal across platforms.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace corvanta
