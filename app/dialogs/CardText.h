#pragma once

#include "app/dialogs/DialogButton.h"
#include "app/model/results/DeleteResult.h"
#include "app/model/results/HomebrewReconcileOffer.h"
#include "app/model/results/PutBackResult.h"
#include "app/model/results/RemovalOutcome.h"
#include "app/model/results/SentinelOffer.h"
#include "kit/inspection/HomebrewInspector.h"
#include "kit/background-items/BackgroundItemNeutralizer.h"

#include <optional>
#include <string>
#include <vector>

namespace corvanta {

enum class MarkTint { green, red, orange, review, accent, secondary };

// The large symbol at the head of a card.
struct CardMark {
    std::string symbol;
    MarkTint tint = MarkTint::secondary;
    friend bool operator==(const CardMark&, const CardMark&) = default;
};

// The check mark in green, else the warning triangle in `failureTint`.
CardMark outcomeMark(bool succeeded, MarkTint failureTint);

struct RemovalFailureLine {
    std::string id;
    std::string name;  // the item's last path component
    std::string path;  // its full original path, for the tooltip
    std::string reason;
    friend bool operator==(const RemovalFailureLine&, const RemovalFailureLine&) = default;
};

// Everything the removal result card shows.
struct RemovalCardContent {
    CardMark mark;
    std::string summary;
    std::optional<std::string> backgroundNote;
    std::vector<RemovalFailureLine> failures;
    bool failuresScroll = false;         // four or more go into a fixed-height scroll area
    std::optional<std::string> caption;  // present with the failure block
    bool fullDiskAccessSection = false;
    bool administratorSection = false;
    bool canRetry = false;
    friend bool operator==(const RemovalCardContent&, const RemovalCardContent&) = default;
};

namespace RemovalCardText {

inline constexpr const char* fullDiskAccessTitle = "Needs Full Disk Access";
inline constexpr const char* fullDiskAccessBody =
    "macOS needs Full Disk Access before Corvanta can move these items, for example app containers or a protected "
    "app going to your Trash. Grant Corvanta access, then try again - you may need to reopen the app after "
    "granting it.";
inline constexpr const char* administratorTitle = "Needs administrator rights";
inline constexpr const char* administratorBody =
    "Some items are owned by the system (for example a Mac App Store app installed as root) and need administrator "
    "rights to move to the Trash - a different permission from Full Disk Access. Try again to approve their removal "
    "as an administrator, or set up Password-Free Removal to skip the prompt. If an item is still open, or its "
    "installer disk image is still mounted, quit it or eject the disk and try again.";
inline constexpr const char* administratorHelp =
    "These items require administrator rights, a different permission from Full Disk Access.";
inline constexpr std::size_t scrollingFailureCount = 4;

// The sentence under a failed item's name: a sentence that opens with the quoted name opens with "It".
std::string reason(const std::optional<std::string>& errorDescription, const std::string& name);
RemovalCardContent content(const RemovalOutcome& outcome, bool canRetry);

DialogButton dismissButton();
DialogButton openFullDiskAccessButton();
DialogButton fullDiskAccessRetryButton();
DialogButton administratorRetryButton();

}  // namespace RemovalCardText

// The put-back, delete and turn-off result cards: a mark, a message with optional lines under it,
// and the footer buttons.
struct SummaryCardContent {
    std::string key;
    CardMark mark;
    std::string message;
    bool calloutMessage = false;  // else headline
    std::vector<std::string> detailLines;
    std::vector<std::string> embedded;  // the names and paths the message and lines hold
    std::vector<DialogButton> buttons;
    friend bool operator==(const SummaryCardContent&, const SummaryCardContent&) = default;
};

namespace SummaryCardText {

SummaryCardContent putBack(const PutBackResult& result);
// `keptLockedRows`: rows are kept for a forced empty.
SummaryCardContent deleteItems(const DeleteResult& result, bool keptLockedRows);
SummaryCardContent neutralize(const BackgroundItemNeutralizeOutcome& outcome);

}  // namespace SummaryCardText

// The offer cards and the Homebrew result card: a mark, a title, a body and a button row.
struct OfferCardContent {
    std::string key;
    CardMark mark;
    std::string title;
    std::string body;
    bool selectableBody = false;
    bool trailingButtons = false;  // after a spacer, else centred
    std::vector<DialogButton> buttons;
    std::vector<std::string> embedded;  // the names (and what Homebrew said) the title and body hold
    friend bool operator==(const OfferCardContent&, const OfferCardContent&) = default;
};

namespace OfferCardText {

OfferCardContent sentinel(const SentinelOffer& offer);
OfferCardContent homebrewOffer(const HomebrewReconcileOffer& offer, bool isWorking);
OfferCardContent homebrewResult(const HomebrewCaskUninstallResult& result);

}  // namespace OfferCardText
}  // namespace corvanta
