#pragma once

#include "app/model/AppModel.h"

#include <QList>
#include <QUrl>

#include <optional>
#include <string>

namespace corvanta {

// The texts and rules of the main window's frame: toolbar, empty detail state and drop target.
namespace RootText {

inline constexpr const char* settingsButtonHelp =
    "Settings - Finder right-click, removing apps without extra password prompts, leftover watching, developer "
    "files, and updates.";
inline constexpr const char* rescanFallbackHelp = "Rescan the current view.";
inline constexpr const char* emptyTitle = "Select an Application";
inline constexpr const char* emptySymbol = "shippingbox";
inline constexpr const char* emptyDescription =
    "Choose an app from the sidebar, or drag any app onto this window to uninstall it.";
inline constexpr const char* emptyHelp =
    "Drag any application onto this window to analyze what it installed - nothing is deleted without your review.";

enum class RescanAction { loadApplications, scanOrphans, scanDevArtifacts, scanLeftovers };

struct Rescan {
    RescanAction action;
    std::string help;
    friend bool operator==(const Rescan&, const Rescan&) = default;
};

// The Rescan action of a section; none for the history and bulk sections.
std::optional<Rescan> currentRescan(AppModel::Section section);
std::string rescanHelp(const std::optional<Rescan>& rescan);
bool rescanEnabled(const std::optional<Rescan>& rescan, bool isWorking);

// The sidebar title of a section, which its placeholder pane shows until the pane exists.
std::string sectionTitle(AppModel::Section section);
// "orphans", "history", ...: the section's part of object names.
std::string sectionKey(AppModel::Section section);

// What a drop reviews: the first URL only, and only when it is a local file.
std::optional<QUrl> droppedApplicationURL(const QList<QUrl>& urls);

}  // namespace RootText

}  // namespace corvanta
