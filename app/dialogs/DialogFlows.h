#pragma once

#include "kit/records/AnalysisSnapshot.h"
#include "kit/records/FileFinding.h"

#include <functional>
#include <string>
#include <vector>

namespace corvanta {

// What the dialogs and cards ask of the model and the system beyond its published state: the
// composed confirmation messages, the operations that act (remove, delete, put back, turn off, run
// Homebrew, review) and the System Settings panes. An empty entry reads as an empty text or does
// nothing.
struct DialogFlows {
    std::function<std::string()> trashConfirmationMessage;
    std::function<std::string()> resetConfirmationMessage;
    std::function<std::string()> putBackConfirmationMessage;
    std::function<std::string()> deleteConfirmationMessage;
    std::function<std::string()> neutralizeConfirmationMessage;
    std::function<std::string()> homebrewReconcileConfirmationMessage;

    std::function<void()> confirmTrash;
    std::function<void()> confirmResetToDefaults;
    std::function<void()> confirmPutBack;
    std::function<void()> confirmDelete;
    std::function<void()> confirmNeutralizeBackgroundItem;
    std::function<void()> confirmForceEmpty;
    std::function<void()> confirmHomebrewReconcile;
    std::function<void()> confirmClearHistory;

    std::function<void(const std::vector<FileFinding>& findings, const AnalysisSnapshot& preRemovalSnapshot,
                       const std::string& statusVerb)>
        executeRemoval;
    std::function<void()> acceptSentinelOffer;
    std::function<void()> requestHomebrewReconcile;

    std::function<void()> openFullDiskAccessSettings;
};

// The text an entry gives, or the empty text without one.
inline std::string readText(const std::function<std::string()>& text) { return text ? text() : std::string(); }
inline void run(const std::function<void()>& action) {
    if (action) action();
}

}  // namespace corvanta
