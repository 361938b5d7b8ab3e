/*
 * Gives ReceiptHelperMover batches of receipt URLs with a scripted transport, and checks what is
 * sent and what comes back. The main test is a table: each row holds the URLs, the transport's
 * answer or error, the identifiers expected in the one call, and the expected operations flattened
 * into Outcome values. The transport is a replaceable member, so no helper has to run. Two shorter
 * tests cover an empty batch and the list of files a batch may move.
 */
#include "app/services/ReceiptHelperMover.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using Reason = RemovalFailureReason;
using Results = std::vector<CVMoveResult>;

// A TrashOperation reduced to plain members, so that a whole batch can be compared with ==.
struct Outcome {
    std::string original;
    std::string sentence;  // empty when moved
    // No reason means the file was moved. The table expects needsAdministrator for ordinary
    // refusals, a missing answer, a cancellation, a time-out and an undecodable answer, other for
    // a receipt on a different volume, and helperUnreachable for an unusable helper.
    std::optional<Reason> reason;
    // Empty when the file was not moved.
    std::string trashed;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Keeps the order of the operations, so comparing the result checks the order too. A missing
// description or Trash URL becomes an empty string.
std::vector<Outcome> outcomes(const std::vector<TrashOperation>& operations) {
    std::vector<Outcome> out;
    for (const TrashOperation& operation : operations)
        out.push_back({operation.originalURL.path, operation.errorDescription.value_or(""), operation.failureReason,
                       operation.trashedURL ? operation.trashedURL->path : ""});
    return out;
}

struct ReceiptCase {
    const char* name;
    std::vector<std::string> urls;
    // Holds either the rows of the helper or an error, so one table covers both kinds of answer.
    HelperMoveResults answer;
    std::vector<std::string> identifiersSent;
    std::vector<Outcome> expected;
};

// Wraps the error twice, first as a HelperCallError and then as a failed result, which is the form
// in which a transport reports it.
HelperMoveResults throwing(PrivilegedRemovalError error) { return fail(HelperCallError(std::move(error))); }

TEST(ReceiptHelperMoverTest, OutcomesPerUrl) {
    const std::string bom = "/var/db/receipts/com.a.pkg.bom";
    const std::string plist = "/var/db/receipts/com.a.pkg.plist";
    const std::string trashedBom = "/Users/a/.Trash/com.a.pkg.bom";
    const std::string trashedPlist = "/Users/a/.Trash/com.a.pkg.plist";
    // In the first row three URLs give two identifiers: without the folder and the .bom or .plist
    // ending, the com.a.pkg pair becomes one. Sorting puts it ahead of com.z.pkg, whose URL came
    // first. The operations keep the order of the URLs instead, so com.z.pkg leads there. A file
    // that was moved without being named comes after the named ones.
    const ReceiptCase cases[] = {
        {"one identifier for a .bom and its .plist, identifiers sorted",
         {"/var/db/receipts/com.z.pkg.bom", bom, plist},
         Results{CVMoveResult::success(bom, trashedBom), CVMoveResult::success(plist, trashedPlist),
                 CVMoveResult::failure("/var/db/receipts/com.z.pkg.bom", "The receipt is not owned by root.")},
         {"com.a.pkg", "com.z.pkg"},
         {{"/var/db/receipts/com.z.pkg.bom", "The receipt is not owned by root.", Reason::needsAdministrator, ""},
          {bom, "", std::nullopt, trashedBom},
          {plist, "", std::nullopt, trashedPlist}}},
        // The helper moves every file of a receipt; the one nobody named is still recorded.
        {"only the .bom named: the .plist the helper moved gets its own operation",
         {bom},
         Results{CVMoveResult::success(bom, trashedBom), CVMoveResult::success(plist, trashedPlist)},
         {"com.a.pkg"},
         {{bom, "", std::nullopt, trashedBom}, {plist, "", std::nullopt, trashedPlist}}},
        // The helper answers with "/var/…", the caller named "/private/var/…": the same file.
        {"a URL under /private/var matches the helper's /var answer",
         {"/private/var/db/receipts/com.a.pkg.bom"},
         Results{CVMoveResult::success(bom, trashedBom)},
         {"com.a.pkg"},
         {{"/private/var/db/receipts/com.a.pkg.bom", "", std::nullopt, trashedBom}}},
        {"refusals and a missing answer; Trash folder text has no special meaning here",
         {bom, plist, "/var/db/receipts/com.b.pkg.bom"},
         Results{CVMoveResult::failure(bom, "Could not open your Trash folder."),
                 {plist, std::nullopt, false, std::nullopt}},
         {"com.a.pkg", "com.b.pkg"},
         {{bom, "Could not open your Trash folder.", Reason::needsAdministrator, ""},
          {plist, "The receipt could not be removed with administrator rights.", Reason::needsAdministrator, ""},
          {"/var/db/receipts/com.b.pkg.bom", "The receipt removal did not complete.", Reason::needsAdministrator, ""}}},
        {"on another volume: no call for administrator rights", {bom},
         Results{CVMoveResult::failure(bom, "This receipt is on a different volume and can't be moved to the Trash.")},
         {"com.a.pkg"},
         {{bom, "This receipt is on a different volume and can't be moved to the Trash.", Reason::other, ""}}},
        {"a later answer for one path wins", {bom},
         Results{CVMoveResult::failure(bom, "First."), CVMoveResult::success(bom, trashedBom)}, {"com.a.pkg"},
         {{bom, "", std::nullopt, trashedBom}}},
        {"cancelled", {bom, plist}, throwing(PrivilegedRemovalError::userCancelled()), {"com.a.pkg"},
         {{bom, "Receipt removal was cancelled.", Reason::needsAdministrator, ""},
          {plist, "Receipt removal was cancelled.", Reason::needsAdministrator, ""}}},
        {"helper unusable", {bom}, throwing(PrivilegedRemovalError::helperUnreachable("No helper.")), {"com.a.pkg"},
         {{bom, "No helper.", Reason::helperUnreachable, ""}}},
        {"helper timed out", {bom}, throwing(PrivilegedRemovalError::helperIndeterminate("Timed out.")), {"com.a.pkg"},
         {{bom, "Timed out.", Reason::needsAdministrator, ""}}},
        {"undecodable answer", {bom}, HelperMoveResults(fail(HelperCallError(HelperReplyDecodingError{"bad"}))),
         {"com.a.pkg"},
         {{bom, "The privileged helper could not remove the receipt.", Reason::needsAdministrator, ""}}},
    };
    for (const ReceiptCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Records every call rather than the last one. The comparison below then fails on a second
        // call as well as on wrong identifiers, and it also holds for the rows that answer with an
        // error.
        std::vector<std::vector<std::string>> sent;
        ReceiptHelperMover mover;
        mover.transport = [&](const std::vector<std::string>& identifiers) {
            sent.push_back(identifiers);
            return c.answer;
        };
        std::vector<FileURL> urls;
        for (const std::string& path : c.urls) urls.push_back(FileURL::file(path));

        // The operations are compared in full, so an extra, missing or reordered one fails the row
        // just as a wrong sentence does.
        EXPECT_EQ(outcomes(mover.moveToTrash(urls)), c.expected);
        EXPECT_EQ(sent, std::vector<std::vector<std::string>>{c.identifiersSent});
    }
}

TEST(ReceiptHelperMoverTest, NoUrlsNoHelperContact) {
    ReceiptHelperMover mover;
    // ADD_FAILURE marks the test as failed but does not leave the function, so a result still has
    // to be returned.
    mover.transport = [](const std::vector<std::string>&) -> HelperMoveResults {
        ADD_FAILURE() << "the helper was called";
        return Results{};
    };
    EXPECT_TRUE(mover.moveToTrash({}).empty());
}

TEST(ReceiptHelperMoverTest, TheFilesABatchMayMoveAreTheUrlsThenTheRestOfTheirReceipts) {
    std::vector<std::string> paths;
    // The first URL counts as /var/db/receipts/com.a.pkg.bom, so only its .plist is added. Both
    // files of com.b.pkg are named already and add nothing. Taking .bom off "..bom" leaves the
    // identifier ".", so that URL stays in the list but brings no .plist with it.
    for (const FileURL& url : ReceiptHelperMover().filesMoved({FileURL::file("/private/var/db/receipts/com.a.pkg.bom"),
                                                                FileURL::file("/var/db/receipts/com.b.pkg.plist"),
                                                                FileURL::file("/var/db/receipts/com.b.pkg.bom"),
                                                                FileURL::file("/var/db/receipts/..bom")}))
        paths.push_back(url.path);
    // Named URLs keep their spelling and order, and the one added file comes fifth, under /var
    // although its receipt was named under /private/var.
    EXPECT_EQ(paths, (std::vector<std::string>{"/private/var/db/receipts/com.a.pkg.bom",
                                               "/var/db/receipts/com.b.pkg.plist", "/var/db/receipts/com.b.pkg.bom",
                                               "/var/db/receipts/..bom", "/var/db/receipts/com.a.pkg.plist"}))
        << "each file once, whichever spelling named it; nothing for an identifier the helper refuses";
}

}  // namespace
}  // namespace corvanta
