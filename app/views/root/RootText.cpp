/*
 * Maps a section of the app model to the texts and the rescan rule the main window's frame shows
 * for it, and picks the URL to review out of a drop. The functions keep no state, so each result
 * depends on the arguments alone. A section goes through currentRescan first, and the optional it
 * gives then decides both the button's tooltip and whether the button can be used.
 */
#include "app/views/root/RootText.h"

namespace corvanta::RootText {

using Section = AppModel::Section;

// The action tells the caller which scan to start and the help goes to the tooltip. An empty
// result means that the section has nothing to scan again.
std::optional<Rescan> currentRescan(Section section) {
    switch (section) {
        case Section::applications:
            return Rescan{RescanAction::loadApplications, "Rescan the applications installed on this Mac."};
        case Section::orphans:
            return Rescan{RescanAction::scanOrphans, "Cross-check app identifiers and history-linked diagnostics again."};
        case Section::developer:
            return Rescan{RescanAction::scanDevArtifacts, "Search the developer-artifact locations again."};
        case Section::leftovers:
            return Rescan{RescanAction::scanLeftovers, "Scan your Trash again."};
        case Section::history:
        case Section::bulk:
            return std::nullopt;
    }
    return std::nullopt;
}

// With no rescan the general sentence stands in, so the tooltip is not left blank on a disabled
// button.
std::string rescanHelp(const std::optional<Rescan>& rescan) { return rescan ? rescan->help : rescanFallbackHelp; }

bool rescanEnabled(const std::optional<Rescan>& rescan, bool isWorking) { return rescan.has_value() && !isWorking; }

std::string sectionTitle(Section section) {
    switch (section) {
        case Section::applications: return "Applications";
        case Section::orphans: return "Possible Orphans";
        case Section::history: return "Uninstall History";
        case Section::developer: return "Developer Files";
        case Section::bulk: return "Bulk Uninstall";
        case Section::leftovers: return "Manage Trash";
    }
    return {};
}

// These keys are separate from the visible titles, so a title can be reworded without renaming
// objects. The leftovers section is the odd one: its key is "trash".
std::string sectionKey(Section section) {
    switch (section) {
        case Section::applications: return "applications";
        case Section::orphans: return "orphans";
        case Section::history: return "history";
        case Section::developer: return "developer";
        case Section::bulk: return "bulk";
        case Section::leftovers: return "trash";
    }
    return {};
}

std::optional<QUrl> droppedApplicationURL(const QList<QUrl>& urls) {
    // The emptiness test must come first, because first() needs a non-empty list. A web link
    // followed by a local file gives nothing, since later URLs are not tried.
    if (urls.isEmpty() || !urls.first().isLocalFile()) return std::nullopt;
    return urls.first();
}

}  // namespace corvanta::RootText
