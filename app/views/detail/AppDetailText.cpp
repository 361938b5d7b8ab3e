/*
 * Turns an application record, the working flag and the current snapshot into the texts and
 * yes-or-no answers that the detail pane shows. The functions keep no state, so the pane can ask
 * again on each refresh, and the system flag decides the button, its help and the empty state
 * alike.
 */
#include "app/views/detail/AppDetailText.h"

namespace corvanta::AppDetailText {

std::string bundleIdentifierLine(const InstalledApplication& app) {
    return app.bundleIdentifier.value_or("No bundle identifier");
}

bool analyzeEnabled(const InstalledApplication& app, bool isWorking) { return !isWorking && !app.isSystemApplication; }

std::string analyzeHelp(const InstalledApplication& app) {
    if (app.isSystemApplication) return "System applications are protected and cannot be analyzed for removal.";
    return "Inspect this app's identity, background components, receipts, and related files without changing "
           "anything.";
}

EmptyState emptyState(const InstalledApplication& app) {
    if (app.isSystemApplication)
        return {"System Application", "lock.shield",
                "Corvanta does not offer removal analysis for apps protected by macOS."};
    return {"Ready to Analyze", "checkmark.shield",
            "Analysis is read-only. Every candidate will include confidence and the evidence behind the match."};
}

// Without a snapshot the answer is false, and the optional is tested first because the URL
// comparison dereferences it.
bool showsFindings(const std::optional<AnalysisSnapshot>& snapshot, const InstalledApplication& app) {
    return snapshot && snapshot->appURL == app.url;
}

}  // namespace corvanta::AppDetailText
