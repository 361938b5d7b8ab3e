/*
 * Turns results and offers into card content: a mark, texts and buttons, returned as plain data.
 * Nothing here touches the disk or runs a command; a button just names the DialogAction it stands
 * for, and carrying that out is left to the caller. Removal cards share their button builders,
 * while summary and offer cards fill in their own buttons. Those two kinds also list in `embedded`
 * the names, paths and tool output that come from the data and not from the fixed wording.
 */
#include "app/dialogs/CardText.h"

#include "kit/trash-changes/BulkRestoreSummary.h"
#include "platform/foundation/FileURL.h"

#include <cctype>

namespace corvanta {

// Success is green for every caller, while the failure tint depends on the card: red for removals,
// orange for Homebrew, and the review tint for summaries.
CardMark outcomeMark(bool succeeded, MarkTint failureTint) {
    if (succeeded) return {"checkmark.circle.fill", MarkTint::green};
    return {"exclamationmark.triangle.fill", failureTint};
}

namespace RemovalCardText {

// Replaces a leading quoted name with "It", because the failure entry carries the name separately:
// "“Foo” is in use." becomes "It is in use." A sentence that starts in another way is returned
// whole.
std::string reason(const std::optional<std::string>& errorDescription, const std::string& name) {
    if (!errorDescription) return "It could not be moved to the Trash.";
    const std::string& sentence = *errorDescription;
    // Both curly and straight quotes are tried. Sizes count bytes, and each curly quote takes
    // three in UTF-8, so for "Foo" the curly prefix is 9 bytes long and the cut falls right after
    // the closing quote.
    for (const std::string& prefix : {"\u201C" + name + "\u201D", "\"" + name + "\""}) {
        if (sentence.starts_with(prefix)) return "It" + sentence.substr(prefix.size());
    }
    return sentence;
}

RemovalCardContent content(const RemovalOutcome& outcome, bool canRetry) {
    RemovalCardContent content;
    const int moved = outcome.moved();
    // Whatever did not move counts as a failure: 5 operations with 3 moved leave 2.
    const int failureCount = int(outcome.operations.size()) - moved;
    content.mark = outcomeMark(failureCount == 0, MarkTint::red);
    content.summary = outcome.summary();
    content.backgroundNote = outcome.backgroundNote;
    content.canRetry = canRetry;
    // On full success the failure list, caption and both help sections keep their defaults.
    if (failureCount == 0) return content;
    for (const TrashOperation& failure : outcome.failures()) {
        const std::string name = failure.originalURL.lastPathComponent();
        content.failures.push_back({failure.id, name, failure.originalURL.path, reason(failure.errorDescription, name)});
    }
    // The threshold itself already scrolls.
    content.failuresScroll = content.failures.size() >= scrollingFailureCount;
    // The recovery sentence appears only when something did move, so the card does not point to
    // the Trash for nothing.
    content.caption = moved > 0 ? "Failed items were left where they are. Anything moved is recoverable from the Trash."
                                : "Failed items were left where they are. Nothing was moved.";
    content.fullDiskAccessSection = outcome.needsFullDiskAccess();
    content.administratorSection = outcome.needsAdministrator();
    return content;
}

DialogButton dismissButton() {
    return {DialogAction::dismiss, "Dismiss",
            "Dismiss this removal summary. Nothing on disk changes; the recovery record stays in Uninstall History.",
            DialogButtonStyle::secondary, DialogShortcut::cancelAction};
}

DialogButton openFullDiskAccessButton() {
    return {DialogAction::openFullDiskAccessSettings, "Open Full Disk Access Settings",
            "Open System Settings → Privacy & Security → Full Disk Access so you can turn Corvanta on.",
            DialogButtonStyle::secondary, DialogShortcut::none, true, "arrow.up.forward.app"};
}

// Shares its action and label with the administrator retry; the help text differs, naming what to
// do first. Neither has a shortcut, so the Return key is not bound to a retry.
DialogButton fullDiskAccessRetryButton() {
    return {DialogAction::retry, "Try again",
            "Re-attempt the items that couldn't be moved. Do this after granting Full Disk Access.",
            DialogButtonStyle::primary, DialogShortcut::none, true, "arrow.clockwise"};
}

DialogButton administratorRetryButton() {
    return {DialogAction::retry, "Try again",
            "Re-attempt the items that couldn't be moved. You'll be asked to approve as an administrator, unless "
            "Password-Free Removal is set up.",
            DialogButtonStyle::primary, DialogShortcut::none, true, "arrow.clockwise"};
}

}  // namespace RemovalCardText

namespace SummaryCardText {
namespace {

DialogButton doneButton() {
    return {DialogAction::dismiss, "Done", "Dismiss this summary.", DialogButtonStyle::primary,
            DialogShortcut::defaultAction};
}

}  // namespace

// Describes the result of putting items back, with the warning mark as soon as one item was not
// restored.
SummaryCardContent putBack(const PutBackResult& result) {
    SummaryCardContent content;
    content.key = "putBack";
    content.message = BulkRestoreSummary::message(result.outcomes);
    // With one item the summary is that item's sentence already.
    if (result.outcomes.size() > 1) content.detailLines = result.failureLines();
    for (const auto& [name, outcome] : result.outcomes) {
        // A destination of /home/u/Apps/Foo.app contributes "/home/u/Apps" and "Foo.app" as
        // separate values. Each value is a copy because the elements of a braced list are const
        // and could not be moved from; empty ones, such as a missing note, are left out.
        for (std::string value : {name, paths::deletingLastPathComponent(outcome.to), paths::lastPathComponent(outcome.to),
                                  outcome.note}) {
            if (!value.empty()) content.embedded.push_back(std::move(value));
        }
    }
    // Three outcomes with two restored leave 1, which gives the warning mark.
    content.mark = outcomeMark(int(result.outcomes.size()) - result.restored() == 0, MarkTint::review);
    content.buttons = {doneButton()};
    return content;
}

SummaryCardContent deleteItems(const DeleteResult& result, bool keptLockedRows) {
    SummaryCardContent content;
    content.key = "delete";
    // Blocked and failed items weigh the same here: one of either kind is enough for the warning
    // mark.
    content.mark = outcomeMark(result.report.blockedCount() + result.report.failedCount() == 0, MarkTint::review);
    content.message = result.message();
    // Force Empty needs both a locked item among the blockers and the caller's word that the
    // locked rows were kept. It is added before Done and has no shortcut, so Return stays with
    // Done and cannot start the permanent removal.
    if (result.report.blockerBreakdown().locked > 0 && keptLockedRows) {
        content.buttons.push_back({DialogAction::forceEmpty, "Force Empty",
                                   "Clear the lock on the locked items and permanently remove them. This cannot be "
                                   "undone.",
                                   DialogButtonStyle::secondary, DialogShortcut::none, true, "lock.open"});
    }
    content.buttons.push_back(doneButton());
    return content;
}

SummaryCardContent neutralize(const BackgroundItemNeutralizeOutcome& outcome) {
    SummaryCardContent content;
    content.key = "neutralize";
    // A refusal shows the warning mark even if the outcome also says disabled.
    content.mark = outcomeMark(!outcome.refused && outcome.disabled, MarkTint::review);
    content.message = outcome.message();
    if (outcome.displayName) content.embedded = {*outcome.displayName};
    content.calloutMessage = true;
    content.buttons = {doneButton()};
    return content;
}

}  // namespace SummaryCardText

namespace OfferCardText {
namespace {

// Homebrew's own sentence ends in a period of its own; the card's sentence after it brings one.
std::string withoutClosingPeriod(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    // Removes one period at most, after the trailing whitespace is gone: "Not found.\n" becomes
    // "Not found", and "Wait..." becomes "Wait..". Empty text stays empty.
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

// Every value goes in by concatenation, so a "%" or "{}" in a name stays as it is.
OfferCardContent sentinel(const SentinelOffer& offer) {
    // The name is used in the title, the body and the help of Review, and is listed once as
    // embedded.
    const std::string& name = offer.appName;
    return {"sentinel",
            {"sparkles.rectangle.stack", MarkTint::accent},
            "Leftover files from " + name + "?",
            "You moved " + name +
                " to the Trash. Corvanta can review its leftover support files. Nothing is deleted until you choose.",
            false,
            false,
            {{DialogAction::dismiss, "Not now", "Dismiss this reminder. Nothing is changed on disk.",
              DialogButtonStyle::secondary, DialogShortcut::cancelAction},
             {DialogAction::review, "Review",
              "Open " + name + " on the read-only review screen. Nothing is selected or removed until you choose.",
              DialogButtonStyle::primary, DialogShortcut::defaultAction}},
            {name}};
}

OfferCardContent homebrewOffer(const HomebrewReconcileOffer& offer, bool isWorking) {
    // The token becomes part of a command, so its form is checked first. A token that fails keeps
    // the button visible but disabled, with help that gives the reason. Work in progress disables
    // it too, though the help text then stays the usual one.
    const bool validToken = HomebrewInspector::isCaskToken(offer.caskToken);
    return {"homebrewOffer",
            {"shippingbox.and.arrow.backward", MarkTint::accent},
            "Update Homebrew's records for " + offer.appName + "?",
            offer.appName +
                " is uninstalled and recoverable in the Trash. Homebrew still lists it - Corvanta can run \u201Cbrew "
                "uninstall --cask " +
                offer.caskToken + "\u201D to update Homebrew's own records. Optional; your uninstall is already done.",
            false,
            false,
            {{DialogAction::dismiss, "Not now", "Leave Homebrew's records as they are. Nothing else changes.",
              DialogButtonStyle::secondary, DialogShortcut::cancelAction},
             {DialogAction::update, "Update Homebrew…",
              validToken ? "Review and run Homebrew's own uninstall to reconcile its records. It does not affect "
                           "Corvanta's completed, recoverable removal."
                         : "This cask name has characters Homebrew never uses in one, so Corvanta does not run "
                           "Homebrew with it.",
              DialogButtonStyle::primary, DialogShortcut::defaultAction, !isWorking && validToken}},
            {offer.appName, offer.caskToken}};
}

// Reports how Homebrew's uninstall ended. Both wordings say that the app's own removal was already
// complete, so a failure here is not mistaken for a failed uninstall.
OfferCardContent homebrewResult(const HomebrewCaskUninstallResult& result) {
    OfferCardContent content;
    content.key = "homebrewResult";
    content.mark = outcomeMark(result.succeeded, MarkTint::orange);
    content.title = result.succeeded ? "Homebrew records updated." : "Couldn't update Homebrew records.";
    // Output such as "No such cask.\n" is trimmed before the fixed text adds its period, giving
    // "Homebrew reported: No such cask. Your uninstall already completed".
    content.body = result.succeeded ? "Homebrew no longer lists this app. Your uninstall was already complete."
                                    : "Homebrew reported: " + withoutClosingPeriod(result.output) +
                                          ". Your uninstall already completed and is unaffected; you can run the brew "
                                          "command yourself.";
    content.selectableBody = true;
    content.trailingButtons = true;
    // Trimmed the same way as in the body, so the embedded value matches the text shown there. On
    // success the card has fixed wording alone and nothing to list.
    if (!result.succeeded) content.embedded = {withoutClosingPeriod(result.output)};
    // Return dismisses although the button is drawn in the secondary style; there is no Escape here.
    content.buttons = {{DialogAction::dismiss, "Dismiss", "Hide this note.", DialogButtonStyle::secondary,
                        DialogShortcut::defaultAction}};
    return content;
}

}  // namespace OfferCardText
}  // namespace corvanta
