/*
 * Holds the sidebar's fixed tool rows and identifiers, and turns a click on a row into calls on
 * the model and the flows. sectionOf ties a kind to its section, and isSelected compares that
 * section with the current one to decide the highlight. A click on anything but the bulk tool
 * first abandons the bulk pass; then the section or application changes, and a flow may run. No
 * state is kept here: it lives in the AppModel, and the callbacks come from SidebarFlows.
 */
#include "app/views/sidebar/SidebarItem.h"

namespace corvanta {

using Kind = SidebarItem::Kind;
using Section = AppModel::Section;

namespace {

// There is no default case, so a compiler can warn when a new Kind is missing here; the final
// return only serves values outside the enum.
Section sectionOf(Kind kind) {
    switch (kind) {
        case Kind::app: return Section::applications;
        case Kind::orphans: return Section::orphans;
        case Kind::history: return Section::history;
        case Kind::developer: return Section::developer;
        case Kind::bulk: return Section::bulk;
        case Kind::leftovers: return Section::leftovers;
    }
    return Section::applications;
}

// Calling an empty std::function throws std::bad_function_call, so an unset flow is tested first
// and skipped.
void run(const std::function<void()>& flow) {
    if (flow) flow();
}

}  // namespace

namespace SidebarText {

std::vector<ToolRow> toolRows(bool showDeveloperFiles) {
    std::vector<ToolRow> rows{
        {Kind::bulk, "Bulk Uninstall", "square.stack.3d.up",
         "Uninstall several apps in one pass, reviewing each app's files before it is moved to the Trash. No app is "
         "removed without your explicit per-app confirmation."},
        {Kind::orphans, "Possible Orphans", "questionmark.folder",
         "Find files left behind by apps that are no longer installed. Nothing is selected for you; every result "
         "needs your review."},
        {Kind::leftovers, "Manage Trash", "trash",
         "Manage everything in your Trash. Items the system owns (from admin installs or uninstalls) are marked "
         "System-owned - macOS won't let you empty or restore those without a password. Nothing changes until you "
         "choose."},
        {Kind::history, "Uninstall History", "clock.arrow.circlepath",
         "Review what Corvanta moved to Trash, what failed, and what remained afterward."},
    };
    // Appended last, so the four rows above keep their positions when the switch changes and only
    // the rows below the tools shift.
    if (showDeveloperFiles) {
        rows.push_back({Kind::developer, "Developer Files", "hammer",
                        "Advanced: find regenerable developer build artifacts (Xcode DerivedData, device support, "
                        "caches). Everything is held at Review; nothing is auto-selected."});
    }
    return rows;
}

std::string accessibilityIdentifier(const SidebarItem& item) {
    switch (item.kind) {
        // Built from the last path component alone: Notes.app gives "sidebar.app.Notes.app",
        // whatever folder it is in.
        case Kind::app: return "sidebar.app." + item.url.lastPathComponent();
        case Kind::orphans: return "sidebar.tool.orphans";
        case Kind::history: return "sidebar.tool.history";
        case Kind::developer: return "sidebar.tool.developer";
        case Kind::bulk: return "sidebar.tool.bulk";
        case Kind::leftovers: return "sidebar.tool.trash";
    }
    return {};
}

std::string applicationHelp(const InstalledApplication& app) {
    return app.name + "\n" + app.bundleIdentifier.value_or(noBundleIdentifier) + "\n" + app.url.path;
}

std::vector<std::string> applicationHelpNames(const InstalledApplication& app) {
    // A missing identifier becomes an empty string here, while applicationHelp shows
    // noBundleIdentifier in its place; the result still has three entries.
    return {app.name, app.bundleIdentifier.value_or(std::string()), app.url.path};
}

bool isSelected(const SidebarItem& item, Section section, const std::optional<FileURL>& selectedApplicationID) {
    // An application stays chosen in the model while a tool's section is open, so the section must
    // match too. An empty selectedApplicationID equals no URL.
    if (item.kind == Kind::app) return section == Section::applications && selectedApplicationID == item.url;
    return section == sectionOf(item.kind);
}

}  // namespace SidebarText

void selectSidebarItem(AppModel& model, const SidebarFlows& flows, const SidebarItem& item) {
    if (item.kind != Kind::bulk) {
        model.abandonBulkPass();
    }
    switch (item.kind) {
        case Kind::orphans:
            model.selectSection(Section::orphans);
            // The section is already switched when the flow runs. An earlier scan that left no
            // groups counts as none, so clicking again scans again.
            run(model.orphanGroups().empty() ? flows.scanOrphans : flows.showOrphanResults);
            break;
        case Kind::history:
            model.selectSection(Section::history);
            run(flows.showHistoryStatus);
            break;
        case Kind::developer:
            // The flow switches the section itself, so the section is selected here only when
            // there is no flow to do it.
            if (flows.scanDevArtifacts) {
                flows.scanDevArtifacts();
            } else {
                model.selectSection(Section::developer);
            }
            break;
        case Kind::bulk:
            model.selectSection(Section::bulk);
            // With a queue already present, the click just returns to the bulk section and leaves
            // the queue as it is.
            if (!model.bulkQueue()) run(flows.showBulkStatus);
            break;
        case Kind::leftovers:
            model.selectSection(Section::leftovers);
            run(model.leftovers().kind == LeftoversScanState::Kind::notScanned ? flows.scanLeftovers : flows.showLeftoversStatus);
            break;
        case Kind::app:
            model.showApplication(item.url);
            break;
    }
}

}  // namespace corvanta
