#pragma once

#include "kit/records/AnalysisSnapshot.h"
#include "kit/records/InstalledApplication.h"

#include <optional>
#include <string>

namespace corvanta {

// The texts and rules of an application's detail pane.
namespace AppDetailText {

inline constexpr const char* transparencyHelp = "How Corvanta decides what's safe to remove.";
inline constexpr const char* analyze = "Analyze";

struct EmptyState {
    std::string title;
    std::string symbol;
    std::string description;
    friend bool operator==(const EmptyState&, const EmptyState&) = default;
};

std::string bundleIdentifierLine(const InstalledApplication& app);
bool analyzeEnabled(const InstalledApplication& app, bool isWorking);
// Depends on the system flag only: a running operation disables the button without changing why it exists.
std::string analyzeHelp(const InstalledApplication& app);
EmptyState emptyState(const InstalledApplication& app);
// Only a snapshot of this very application is listed under its header.
bool showsFindings(const std::optional<AnalysisSnapshot>& snapshot, const InstalledApplication& app);

}  // namespace AppDetailText
}  // namespace corvanta
