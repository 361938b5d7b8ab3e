/*
 * Checks the wording, marks, buttons and extra sections that the dialog cards derive from the
 * outcome of an operation or from an offer. The tests build such a value, pass it to a function of
 * RemovalCardText, SummaryCardText or OfferCardText and compare the content that comes back, so no
 * window is needed. One test first runs two trash movers with callbacks of its own, to show that
 * both routes end in the same sentence.
 */
#include "app/dialogs/CardText.h"

#include <gtest/gtest.h>

#include "app/services/HelperTrashMover.h"
#include "kit/removal/ElevatedTrashMover.h"

namespace corvanta {
namespace {

// The path also serves as the id, so operations in one outcome need different paths. A failure
// given neither a reason nor an error text gets the card's general sentence.
TrashOperation operation(const std::string& path, bool succeeded, std::optional<RemovalFailureReason> reason = {},
                         std::optional<std::string> error = {}) {
    return TrashOperation{.id = path, .originalURL = FileURL::file(path), .succeeded = succeeded,
                          .errorDescription = std::move(error), .failureReason = reason};
}

const CardMark check{"checkmark.circle.fill", MarkTint::green};

// The name gives way to "It" only where it opens the text, stands in straight or curly double
// quotes and matches whole. In the "Editor.app 2" case the closing quote does not follow the name
// directly, so the text stays. A missing error gets the general sentence, whereas an empty one
// stays empty.
TEST(CardTextTest, ReasonTurnsALeadingQuotedNameIntoIt) {
    const std::string name = "Editor.app";
    struct Case {
        std::optional<std::string> error;
        std::string expected;
    };
    const Case cases[] = {
        {std::nullopt, "It could not be moved to the Trash."},
        {"\u201CEditor.app\u201D couldn't be moved because you don't have permission to access it.",
         "It couldn't be moved because you don't have permission to access it."},
        {"\"Editor.app\" is in use.", "It is in use."},
        {"The item \u201CEditor.app\u201D is in use.", "The item \u201CEditor.app\u201D is in use."},
        {"'Editor.app' is in use.", "'Editor.app' is in use."},
        {"\u201CEditor.app 2\u201D is in use.", "\u201CEditor.app 2\u201D is in use."},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(RemovalCardText::reason(c.error, name), c.expected);
}

TEST(CardTextTest, RemovalContentByOutcome) {
    const auto allMoved = RemovalCardText::content(
        RemovalOutcome{.operations = {operation("/a", true), operation("/b", true)}, .record = RecoveryRecord::saved}, true);
    EXPECT_EQ(allMoved.mark, check);
    EXPECT_TRUE(allMoved.failures.empty());
    EXPECT_FALSE(allMoved.caption);

    // An outcome without operations has no failures, so it gets the check mark, and its count
    // reads "0 items".
    const auto empty = RemovalCardText::content(RemovalOutcome{.record = RecoveryRecord::saved}, false);
    EXPECT_EQ(empty.mark, check);
    EXPECT_EQ(empty.summary, "Moved 0 items to Trash. A recovery record was saved.");

    const auto noneMoved = RemovalCardText::content(
        RemovalOutcome{.operations = {operation("/x/A", false), operation("/x/B", false)}, .record = RecoveryRecord::saved}, false);
    EXPECT_EQ(noneMoved.mark, (CardMark{"exclamationmark.triangle.fill", MarkTint::red}));
    EXPECT_EQ(noneMoved.caption, "Failed items were left where they are. Nothing was moved.");
    // The line takes its id and path from the operation and its name from the last part of the
    // path, so /x/A is listed as A.
    EXPECT_EQ(noneMoved.failures.front(),
              (RemovalFailureLine{"/x/A", "A", "/x/A", "It could not be moved to the Trash."}));

    const auto someMoved = RemovalCardText::content(
        RemovalOutcome{.operations = {operation("/a", true), operation("/b", false)}, .record = RecoveryRecord::saved}, false);
    // One success among the failures changes the second sentence, since "Nothing was moved" would
    // then be untrue.
    EXPECT_EQ(someMoved.caption, "Failed items were left where they are. Anything moved is recoverable from the Trash.");
}

// Three failures are shown without scrolling and the fourth turns it on. A section appears as soon
// as one failure has its reason, whatever the others are, so the first case raises both.
TEST(CardTextTest, FailureListScrollsFromFourAndReasonsRaiseSections) {
    struct Case {
        std::vector<std::optional<RemovalFailureReason>> reasons;
        bool scrolls;
        bool fullDiskAccess;
        bool administrator;
    };
    using R = RemovalFailureReason;
    // The third case shows that an unreachable helper, a changed item or an unknown reason asks
    // for neither permission.
    const Case cases[] = {
        {{R::fullDiskAccess, R::needsAdministrator, R::other}, false, true, true},
        {{R::fullDiskAccess, std::nullopt, R::other, R::itemMissing}, true, true, false},
        {{R::helperUnreachable, R::changedSinceAnalysis, std::nullopt}, false, false, false},
        {{R::needsAdministrator}, false, false, true},
    };
    for (const Case& c : cases) {
        RemovalOutcome outcome{.record = RecoveryRecord::saved};
        for (std::size_t i = 0; i < c.reasons.size(); ++i) {
            outcome.operations.push_back(operation("/item" + std::to_string(i), false, c.reasons[i]));
        }
        const auto content = RemovalCardText::content(outcome, true);
        EXPECT_EQ(content.failures.size(), c.reasons.size());
        EXPECT_EQ(content.failuresScroll, c.scrolls);
        EXPECT_EQ(content.fullDiskAccessSection, c.fullDiskAccess);
        EXPECT_EQ(content.administratorSection, c.administrator);
    }
}

// The prompt route and the helper route refuse a bundle on another volume than the Trash; the card
// tells it as such, with no call for administrator rights, and Try again still offers it.
TEST(CardTextTest, ABundleOnAnotherVolumeReadsAlikeOnBothRoutes) {
    const FileURL away = FileURL::directory("/Applications/Away.app");
    const auto candidate = [](const FileURL& url) { return ElevationCandidate{url.path, true, false, false}; };

    // The refusal has to come before anyone is asked for a password, so a call to this runner
    // fails the test. It still returns a value, which lets the remaining checks run.
    struct NoPrompt final : PrivilegedShellRunning {
        Result<Done, PrivilegedRemovalError> runAsAdministrator(const std::string&, const Started& = {}) override {
            ADD_FAILURE() << "no prompt for an item no rename can move";
            return Done{};
        }
    } prompt;
    // The application is on device 2 and everything else, the Trash included, on device 1. A
    // rename works only within one file system, so this route has to refuse the item.
    const ElevatedTrashMover promptRoute{
        .runner = prompt,
        .renameProgram = "/Corvanta.app/Contents/MacOS/corvanta-trash-rename",
        .trashDirectory = FileURL::directory("/Users/me/.Trash"),
        .candidateProvider = candidate,
        .deviceOf = [away](const FileURL& url) -> std::optional<std::uint64_t> { return url == away ? 2 : 1; },
        .openTrashFolder = [](const FileURL& trash) {
            // The opened Trash folder reports device 1 as well, in agreement with deviceOf, so the
            // application's own device is the only thing that differs.
            return ElevatedTrashMover::HandedTrashFolder{
                trash.path, [](const std::string&) { return std::optional<DiskIdentity>(); },
                [] { return std::optional<std::uint64_t>(1); }};
        }};

    HelperTrashMover helperRoute;
    helperRoute.candidateProvider = candidate;
    // The helper's answer has its own wording and mentions a password. The card must not repeat it
    // but give the same sentence as the prompt route.
    helperRoute.transport = [](const std::vector<std::string>& paths) {
        return HelperMoveResults(std::vector<CVMoveResult>{CVMoveResult::failure(
            paths.at(0), "This app is on a different volume and can't be moved to the Trash without a password.")});
    };

    for (const auto& [route, operations] :
         {std::pair{"prompt", promptRoute.moveToTrash({away})}, std::pair{"helper", helperRoute.moveToTrash({away})}}) {
        // Both routes go through the same checks, so the trace names the one that failed.
        SCOPED_TRACE(route);
        ASSERT_EQ(operations.size(), 1U);
        EXPECT_EQ(operations[0].failureReason, RemovalFailureReason::other);
        const auto content = RemovalCardText::content(RemovalOutcome{.operations = operations, .record = RecoveryRecord::saved}, true);
        ASSERT_EQ(content.failures.size(), 1U);
        // The name opens the sentence but stands in single quotes, so it is not turned into "It".
        EXPECT_EQ(content.failures[0].reason,
                  "'Away.app' is on another volume than your Trash, so it can't be moved there.");
        // The reason is "other", which raises neither section: more rights would not make a rename
        // cross volumes.
        EXPECT_FALSE(content.administratorSection);
        EXPECT_FALSE(content.fullDiskAccessSection);
        EXPECT_TRUE(content.canRetry);
    }
}

TEST(CardTextTest, PutBackCardListsEveryItemThatStayed) {
    // An item whose source could not be removed still counts as put back. It is included in the "2
    // items" and gets no line of its own.
    PutBackResult allBack{{{"A", RestoreOutcome::restored("/x/A", RestoreStrategy::rename, "A")},
                           {"B", RestoreOutcome::sourceRemoveFailed("/x/B", "B")}}};
    const auto back = SummaryCardText::putBack(allBack);
    EXPECT_EQ(back.mark, check);
    EXPECT_TRUE(back.detailLines.empty());
    EXPECT_EQ(back.message, "Put back 2 items.");

    // Ten items make sure that the list is not cut short: the first and the last both have their
    // line, in the order of the outcomes.
    PutBackResult tenStayed;
    for (int i = 0; i < 10; ++i) {
        tenStayed.outcomes.push_back({"F" + std::to_string(i), RestoreOutcome::copyFailed("disk full")});
    }
    const auto stayed = SummaryCardText::putBack(tenStayed);
    EXPECT_EQ(stayed.mark, (CardMark{"exclamationmark.triangle.fill", MarkTint::review}));
    ASSERT_EQ(stayed.detailLines.size(), 10u);
    EXPECT_EQ(stayed.detailLines.front(), "Couldn't copy 'F0' to its original location. Nothing was removed.");
    EXPECT_EQ(stayed.detailLines.back(), "Couldn't copy 'F9' to its original location. Nothing was removed.");
    EXPECT_FALSE(stayed.calloutMessage);

    // One item: the summary is its sentence, said once.
    const auto one = SummaryCardText::putBack(PutBackResult{{{"F", RestoreOutcome::copyFailed("disk full")}}});
    // With a single item a detail line would only repeat the message, so the list stays empty.
    EXPECT_EQ(one.message, "Couldn't copy 'F' to its original location. Nothing was removed.");
    EXPECT_TRUE(one.detailLines.empty());
}

TEST(CardTextTest, DeleteCardOffersForceEmptyOnlyForKeptLockedItems) {
    // One item is deleted and one is kept in every blocked result, so only the kind of blocker
    // varies between the cases.
    const auto blocked = [](BlockerKind blocker) {
        return DeleteResult{DeleteReport{.outcomes = {ItemOutcome::deleted("/t/a", 1), ItemOutcome::blocked("/t/b", blocker)}},
                            2};
    };
    struct Case {
        DeleteResult result;
        bool keptRows;
        bool forceEmpty;
        bool succeeded;
    };
    // The extra button needs two things at once: an item kept because it is locked, and kept rows.
    // The last two cases differ only in the second, and the button goes away with it.
    const Case cases[] = {
        {DeleteResult{DeleteReport{.outcomes = {ItemOutcome::deleted("/t/a", 1)}}, 1}, true, false, true},
        {blocked(BlockerKind::busy()), true, false, false},
        {blocked(BlockerKind::permission()), true, false, false},
        {blocked(BlockerKind::userLocked()), true, true, false},
        {blocked(BlockerKind::userLocked()), false, false, false},
    };
    for (const Case& c : cases) {
        const auto content = SummaryCardText::deleteItems(c.result, c.keptRows);
        EXPECT_EQ(content.message, c.result.message());
        // A single blocked item is enough to turn the mark from green to review, even though the
        // other one was deleted.
        EXPECT_EQ(content.mark.tint, c.succeeded ? MarkTint::green : MarkTint::review);
        EXPECT_EQ(content.buttons.size(), c.forceEmpty ? 2u : 1u);
        // "Done" comes last and holds the default shortcut with one button or two, so the default
        // key never forces the Trash empty.
        EXPECT_EQ(content.buttons.back().title, "Done");
        EXPECT_EQ(content.buttons.back().shortcut, DialogShortcut::defaultAction);
        if (c.forceEmpty) {
            EXPECT_EQ(content.buttons.front().symbol, "lock.open");
        }
    }
}

TEST(CardTextTest, TurnOffCardSucceedsOnlyWhenConfirmedDisabled) {
    struct Case {
        bool refused;
        bool disabled;
        MarkTint tint;
    };
    // The middle case was not refused, yet it is not confirmed as disabled either, so it does not
    // count as a success.
    const Case cases[] = {{false, true, MarkTint::green}, {false, false, MarkTint::review}, {true, false, MarkTint::review}};
    for (const Case& c : cases) {
        BackgroundItemNeutralizeOutcome outcome;
        outcome.label = "com.example.agent";
        outcome.refused = c.refused;
        outcome.disabled = c.disabled;
        const auto content = SummaryCardText::neutralize(outcome);
        EXPECT_EQ(content.mark.tint, c.tint);
        EXPECT_EQ(content.message, outcome.message());
        // The callout is there in all three cases, the successful one included.
        EXPECT_TRUE(content.calloutMessage);
    }
}

TEST(CardTextTest, OfferValuesAreInsertedLiterally) {
    // The name is full of text that formatters treat as placeholders. It has to come out unchanged
    // in the title, the body and the tooltip, which fails if a filled-in text is formatted a
    // second time.
    const auto sentinel = OfferCardText::sentinel(SentinelOffer{.appName = "100% %@ {} Pro"});
    EXPECT_EQ(sentinel.title, "Leftover files from 100% %@ {} Pro?");
    EXPECT_EQ(sentinel.body, "You moved 100% %@ {} Pro to the Trash. Corvanta can review its leftover support files. "
                             "Nothing is deleted until you choose.");
    EXPECT_EQ(sentinel.buttons.back().tooltip,
              "Open 100% %@ {} Pro on the read-only review screen. Nothing is selected or removed until you choose.");

    const auto offer = OfferCardText::homebrewOffer({"my-app@beta.2", "My App"}, false);
    // The sentence uses the application's name, but the command uses the cask token. A token with
    // "-", "@" and "." is accepted, as the enabled button below shows.
    EXPECT_EQ(offer.body, "My App is uninstalled and recoverable in the Trash. Homebrew still lists it - Corvanta can "
                          "run \u201Cbrew uninstall --cask my-app@beta.2\u201D to update Homebrew's own records. "
                          "Optional; your uninstall is already done.");
    EXPECT_TRUE(offer.buttons.back().enabled);
    // While the work is under way only the last button is disabled, so the command cannot be
    // started twice from the card. The first one stays usable.
    const auto working = OfferCardText::homebrewOffer({"my-app", "My App"}, true);
    EXPECT_FALSE(working.buttons.back().enabled);
    EXPECT_TRUE(working.buttons.front().enabled);

    // A token Homebrew never writes is shown as it is, but Corvanta will not run Homebrew with it.
    const auto odd = OfferCardText::homebrewOffer({"my app; rm -rf ~", "My App"}, false);
    EXPECT_NE(odd.body.find("\u201Cbrew uninstall --cask my app; rm -rf ~\u201D"), std::string::npos);
    EXPECT_FALSE(odd.buttons.back().enabled);
    EXPECT_TRUE(odd.buttons.front().enabled);
}

TEST(CardTextTest, HomebrewResultFramesTheOutputAsItCame) {
    // An empty output is put in as it is, which leaves "reported: ." in the sentence.
    const auto failed = OfferCardText::homebrewResult({false, ""});
    EXPECT_EQ(failed.title, "Couldn't update Homebrew records.");
    EXPECT_EQ(failed.body, "Homebrew reported: . Your uninstall already completed and is unaffected; you can run the "
                           "brew command yourself.");
    EXPECT_EQ(failed.mark, (CardMark{"exclamationmark.triangle.fill", MarkTint::orange}));
    // Homebrew's own closing period does not double the card's.
    for (const char* output : {"Cask 'editor' is not installed.", "Cask 'editor' is not installed.\n"}) {
        // The line break after the period is dropped too, so both outputs give the same sentence
        // with one period.
        EXPECT_EQ(OfferCardText::homebrewResult({false, output}).body,
                  "Homebrew reported: Cask 'editor' is not installed. Your uninstall already completed and is "
                  "unaffected; you can run the brew command yourself.");
    }
    // After a success the output is left out of the text altogether.
    const auto updated = OfferCardText::homebrewResult({true, "ignored"});
    EXPECT_EQ(updated.body, "Homebrew no longer lists this app. Your uninstall was already complete.");
    ASSERT_EQ(updated.buttons.size(), 1u);
    // The only button answers the default key although it has the secondary style, so shortcut and
    // style are set independently.
    EXPECT_EQ(updated.buttons.front().shortcut, DialogShortcut::defaultAction);
    EXPECT_EQ(updated.buttons.front().style, DialogButtonStyle::secondary);
    EXPECT_TRUE(updated.selectableBody);
}

}  // namespace
}  // namespace corvanta
