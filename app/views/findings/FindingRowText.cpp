/*
 * Turns one finding into the words, symbol names and yes-or-no answers that a row displays. No
 * function here keeps state, so they can be called in any order and repeated whenever the finding
 * or its selection changes. The tick-box answers build on each other, and the name and location
 * texts are chosen as a pair so that together they still identify the file.
 */
#include "app/views/findings/FindingRowText.h"

#include "platform/foundation/ByteCountFormatter.h"

namespace corvanta::FindingRowText {

bool hasTickBox(const FileFinding& finding) { return finding.kind != FindingKind::backgroundRegistration; }

// The tick-box test comes first, so a background registration is refused whatever
// isManuallySelectable() answers.
bool isTickable(const FileFinding& finding) { return hasTickBox(finding) && finding.isManuallySelectable(); }

// A display name that is present but empty still wins, because only a missing one falls back to
// the file name.
std::string name(const FileFinding& finding) { return finding.displayName.value_or(finding.name()); }

// The registration test must stay first: a registration shows its full path even when it has a
// display name. For other kinds, a display name takes the title's place, so the file name moves
// here, as "com.example.tool.plist" becoming "com.example.tool". Without one, the title already is
// the file name and only the folder is left to tell.
std::string location(const FileFinding& finding) {
    if (finding.kind == FindingKind::backgroundRegistration) return finding.url.path;
    if (finding.displayName) return paths::deletingPathExtension(finding.name());
    return finding.url.deletingLastPathComponent().path;
}

std::string kindSymbol(FindingKind kind) {
    switch (kind) {
    case FindingKind::application: return "shippingbox.fill";
    case FindingKind::cache: return "bolt.horizontal.circle";
    case FindingKind::preference: return "slider.horizontal.3";
    case FindingKind::container:
    case FindingKind::groupContainer: return "archivebox";
    case FindingKind::launchAgent:
    case FindingKind::launchDaemon:
    case FindingKind::helper:
    case FindingKind::backgroundItem:
    case FindingKind::backgroundRegistration: return "gearshape.2";
    case FindingKind::framework: return "square.stack.3d.up";
    case FindingKind::installerReceipt: return "scroll";
    case FindingKind::systemExtension: return "puzzlepiece.extension";
    // Kinds not listed above get the plain document symbol, so a newly added kind still draws
    // something.
    default: return "doc";
    }
}

std::string kindHelp(FindingKind kind) { return "Item type: " + std::string(toString(kind)); }

std::string nameHelp(FindingKind kind) {
    if (kind == FindingKind::backgroundRegistration)
        return "Expand this review-only macOS registration to see why the app it belongs to looks removed. Corvanta "
               "does not change this record.";
    return "Expand this row to see the evidence behind the match. Use the checkbox to make an explicit removal "
           "choice.";
}

// The first matching reason wins: in use, then protected, then administrator. A protected item
// that is also in use therefore explains the running process, and isSelected matters only once
// both blocking reasons are ruled out.
std::string selectionHelp(const FileFinding& finding, bool isSelected) {
    if (finding.confidence == FindingConfidence::inUse)
        return "This item cannot be selected while its application or related process is running.";
    if (finding.isProtectedLocation)
        return "This system-level location is protected and cannot be selected automatically.";
    if (finding.requiresAdministrator()) {
        if (isSelected) return "Remove this root-owned app from the pending selection.";
        return "Tick to remove this root-owned app; macOS will ask for a one-time administrator approval when you "
               "confirm. It still lands recoverable in the Trash.";
    }
    if (isSelected) return "Remove this item from the pending Trash selection.";
    return "Add this item to the pending Trash selection; nothing moves until you confirm.";
}

std::string tickSymbol(bool isSelected) { return isSelected ? "checkmark.square.fill" : "square"; }

std::string tickAccessibleName(const FileFinding& finding) { return "Select " + name(finding); }

std::string tickAccessibleValue(bool isSelected) { return isSelected ? "Selected" : "Not selected"; }

std::optional<std::string> size(const FileFinding& finding) {
    // Only a missing size gives no text; a known size of zero bytes is still formatted.
    if (!finding.byteCount) return std::nullopt;
    return formatByteCount(*finding.byteCount);
}

// The threshold is inclusive: weight 1 counts and weight 0 does not. evidenceSymbol relies on this
// same test, so symbol and answer cannot disagree.
bool evidenceCounts(const MatchEvidence& evidence) { return evidence.weight >= 1; }

std::string evidenceSymbol(const MatchEvidence& evidence) {
    return evidenceCounts(evidence) ? "checkmark.circle" : "info.circle";
}

}  // namespace corvanta::FindingRowText
