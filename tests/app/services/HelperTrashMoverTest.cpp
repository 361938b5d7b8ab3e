/*
 * Runs a batch of applications through the mover that hands them to the privileged helper, and
 * checks the outcome reported for each URL. The mover's three outside contacts are replaced by
 * functions: one describes a candidate, one probes whether the helper answers, and one sends the
 * paths and returns the helper's results. A URL that fails the eligibility check gets its outcome
 * without being sent. The others are matched to the helper's answers by resolved path, and the
 * operations come back in the order of the input.
 */
#include "app/services/HelperTrashMover.h"

#include <map>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using Reason = RemovalFailureReason;
using Results = std::vector<CVMoveResult>;

constexpr const char* notInApplications =
    "Only applications under /Applications can be removed with administrator rights here.";

// What one URL should come out as: moved to `trashed`, or failed with `sentence` and `reason`.
struct Expected {
    // An empty reason stands for success, in which case the sentence is empty and the trashed path
    // is set. With a reason it is the other way round.
    std::string sentence;
    std::optional<Reason> reason;
    std::string trashed;
};
Expected movedTo(std::string trashed) { return {"", std::nullopt, std::move(trashed)}; }

struct MoverCase {
    const char* name;
    std::vector<std::string> urls;  // each eligible unless outside /Applications
    bool probeFails;
    // Also fixes the expected number of helper calls: one when there is an answer, even a failing
    // one, and none without.
    std::optional<HelperMoveResults> answer;  // nothing: the helper must not be called
    std::vector<Expected> expected;
};

// Every URL resolves to its standardized path; the guard then judges the place.
ElevationCandidate candidateFor(const FileURL& url) {
    // Existence, link and ownership are the same for every URL, so in the table the resolved path
    // alone decides eligibility.
    return {.resolvedPath = paths::standardized(url.path), .exists = true, .isSymlink = false,
            .ownedByCurrentUser = false};
}

// Throws nothing: it wraps the error as a failed call, the form in which the transport reports
// that no list of results came back.
HelperMoveResults throwing(PrivilegedRemovalError error) { return fail(HelperCallError(std::move(error))); }

TEST(HelperTrashMoverTest, OutcomesPerUrl) {
    // This exact sentence from the helper is reported as a Full Disk Access problem, while another
    // failure text in the same batch asks for administrator rights.
    const std::string trashFolderUnavailable = "Could not open your Trash folder.";
    // A failure of the whole call gives the sent URL that error's sentence. Only an unreachable
    // helper is reported as such; a timeout, refusal or cancellation keeps needsAdministrator. In
    // the five-item case A moves, B and C fail with their own sentences, D fails without one and
    // gets a general sentence, and E has no answer at all. The answer for Z matches no sent path
    // and is dropped. Duplicate answers resolve to the last one.
    const MoverCase cases[] = {
        {"every URL ineligible: no helper contact", {"/Users/a/A.app", "/opt/B.app"}, false, std::nullopt,
         {{notInApplications, Reason::needsAdministrator, ""}, {notInApplications, Reason::needsAdministrator, ""}}},
        {"probe fails: eligible URLs unreachable, the ineligible keep their texts", {"/Applications/A.app", "/opt/B.app"},
         true, std::nullopt,
         {{"The privileged helper could not be reached.", Reason::helperUnreachable, ""},
          {notInApplications, Reason::needsAdministrator, ""}}},
        {"helper unusable", {"/Applications/A.app"}, false,
         throwing(PrivilegedRemovalError::helperUnreachable("The helper is not running.")),
         {{"The helper is not running.", Reason::helperUnreachable, ""}}},
        {"helper timed out", {"/Applications/A.app"}, false,
         throwing(PrivilegedRemovalError::helperIndeterminate("The privileged helper timed out.")),
         {{"The privileged helper timed out.", Reason::needsAdministrator, ""}}},
        {"helper execution failed", {"/Applications/A.app"}, false,
         throwing(PrivilegedRemovalError::executionFailed("Refused.")), {{"Refused.", Reason::needsAdministrator, ""}}},
        {"cancelled", {"/Applications/A.app"}, false, throwing(PrivilegedRemovalError::userCancelled()),
         {{"Administrator removal was cancelled.", Reason::needsAdministrator, ""}}},
        {"undecodable answer", {"/Applications/A.app"}, false,
         HelperMoveResults(fail(HelperCallError(HelperReplyDecodingError{"not a list"}))),
         {{"The privileged helper could not complete the removal.", Reason::needsAdministrator, ""}}},
        {"answers per item, an unsent path ignored, an unanswered item",
         {"/Applications/A.app", "/Applications/B.app", "/Applications/C.app", "/Applications/D.app",
          "/Applications/E.app"},
         false,
         Results{CVMoveResult::success("/Applications/A.app", "/Users/a/.Trash/A.app"),
                 CVMoveResult::failure("/Applications/B.app", trashFolderUnavailable),
                 CVMoveResult::failure("/Applications/C.app", "Could not move the item."),
                 {"/Applications/D.app", std::nullopt, false, std::nullopt},
                 CVMoveResult::success("/Applications/Z.app", "/Users/a/.Trash/Z.app")},
         {movedTo("/Users/a/.Trash/A.app"),
          {trashFolderUnavailable, Reason::fullDiskAccess, ""},
          {"Could not move the item.", Reason::needsAdministrator, ""},
          {"The item could not be moved with administrator rights.", Reason::needsAdministrator, ""},
          {"The administrator removal did not complete.", Reason::needsAdministrator, ""}}},
        {"on another volume: the administrator mover's sentence, no call for administrator rights",
         {"/Applications/A.app"}, false,
         Results{CVMoveResult::failure("/Applications/A.app",
                                       "This app is on a different volume and can't be moved to the Trash without a "
                                       "password.")},
         {{"'A.app' is on another volume than your Trash, so it can't be moved there.", Reason::other, ""}}},
        {"a later answer for one item replaces the earlier one", {"/Applications/A.app"}, false,
         Results{CVMoveResult::failure("/Applications/A.app", "First."),
                 CVMoveResult::success("/Applications/A.app", "/Users/a/.Trash/A.app")},
         {movedTo("/Users/a/.Trash/A.app")}},
        {"a URL not in canonical form is answered through its resolved path", {"/Applications/./A.app/"}, false,
         Results{CVMoveResult::success("/Applications/A.app", "/Users/a/.Trash/A.app")},
         {movedTo("/Users/a/.Trash/A.app")}},
    };
    for (const MoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<std::string>> sent;
        HelperTrashMover mover;
        mover.candidateProvider = candidateFor;
        mover.reachabilityProbe = [&]() -> Result<Done, PrivilegedRemovalError> {
            // This text must not surface: the expected sentence for a failed probe is the mover's
            // own.
            if (c.probeFails) return fail(PrivilegedRemovalError::helperUnreachable("probe text"));
            return Done{};
        };
        mover.transport = [&](const std::vector<std::string>& paths) {
            sent.push_back(paths);
            // A case that expects no call still gets an empty list here, so an unwanted call shows
            // up in the count below instead of ending the test early.
            return c.answer.value_or(HelperMoveResults(Results{}));
        };
        std::vector<FileURL> urls;
        for (const std::string& path : c.urls) urls.push_back(FileURL::directory(path));

        const auto operations = mover.moveToTrash(urls);

        // Stops before the loop, which indexes both lists with the same position.
        ASSERT_EQ(operations.size(), urls.size());
        EXPECT_EQ(sent.size(), c.answer ? 1U : 0U);
        for (std::size_t i = 0; i < urls.size(); ++i) {
            const TrashOperation& operation = operations[i];
            const Expected& expected = c.expected[i];
            // The outcome carries the URL as it was given, not the resolved path the helper saw,
            // so a caller can match it to the request.
            EXPECT_EQ(operation.originalURL.path, urls[i].path);
            EXPECT_EQ(operation.succeeded, !expected.reason);
            EXPECT_EQ(operation.failureReason, expected.reason);
            EXPECT_EQ(operation.errorDescription.value_or(""), expected.sentence);
            // A missing trashed URL compares as an empty string, so a failed item that still
            // carried one would be caught.
            EXPECT_EQ(operation.trashedURL ? operation.trashedURL->path : "", expected.trashed);
        }
    }
}

TEST(HelperTrashMoverTest, SendsResolvedPathsOfEligibleItemsOnly) {
    std::vector<std::string> sent;
    HelperTrashMover mover;
    mover.candidateProvider = [](const FileURL& url) {
        // Link.app lies outside /Applications but resolves into it, and Mine.app lies inside but
        // belongs to the user. Judging by the original path would get the first wrong, and
        // ignoring ownership the second.
        return ElevationCandidate{.resolvedPath = url.path == "/Users/a/Link.app" ? "/Applications/Real.app" : url.path,
                                  .exists = true, .isSymlink = false, .ownedByCurrentUser = url.path == "/Applications/Mine.app"};
    };
    mover.transport = [&](const std::vector<std::string>& paths) {
        sent = paths;
        return HelperMoveResults(Results{CVMoveResult::success("/Applications/Real.app", "/Users/a/.Trash/Real.app")});
    };
    const auto operations = mover.moveToTrash(
        {FileURL::directory("/Applications/Mine.app"), FileURL::directory("/Users/a/Link.app")});

    // The resolved path is sent in place of the link's, and the user's own application is held
    // back.
    EXPECT_EQ(sent, std::vector<std::string>{"/Applications/Real.app"});
    ASSERT_EQ(operations.size(), 2U);
    EXPECT_EQ(operations[0].errorDescription, "You already own this item; it does not need administrator rights.");
    // The helper answered for Real.app, and that answer must find its way back to the second
    // input, Link.app.
    EXPECT_TRUE(operations[1].succeeded);
    EXPECT_EQ(operations[1].originalURL.path, "/Users/a/Link.app");
    // Operations from one batch need distinct ids, whether they came from the eligibility check or
    // from the helper.
    EXPECT_NE(operations[0].id, operations[1].id);
}

}  // namespace
}  // namespace corvanta
