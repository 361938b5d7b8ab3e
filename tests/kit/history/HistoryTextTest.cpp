/*
 * Checks that writeHistoryText, which hands the history to a callback in pieces, produces exactly
 * the text that one JSON dump of the whole record list gives. The builders make three kinds of
 * record: a sparse one, a full one and a very long one. Comparing the joined pieces with
 * asOneDocument covers layout, escaping and the handling of bad bytes. The second test covers the
 * callback's other duty, which is to end the writing by returning false.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/history/HistoryText.h"

namespace corvanta {
namespace {

Date at(std::int64_t seconds) { return Date(std::chrono::seconds(seconds)); }

constexpr char idA[] = "AAAAAAAA-0000-4000-8000-000000000001";
constexpr char idB[] = "BBBBBBBB-0000-4000-8000-000000000002";
constexpr char idC[] = "CCCCCCCC-0000-4000-8000-000000000003";

// Only the original path varies between operations. The id and trash location repeat, which does
// no harm here because the tests compare printed text and look nothing up by id.
TrashOperation operation(const std::string& path) {
    return TrashOperation{.id = idC,
                          .originalURL = FileURL::file(path),
                          .trashedURL = FileURL::file("/Users/me/.Trash/moved"),
                          .succeeded = true,
                          .errorDescription = std::nullopt,
                          .failureReason = std::nullopt};
}

// Every optional part present, in all three snapshots, and an error text that is not UTF-8.
UninstallRecord fullRecord() {
    AppIdentity identity{.name = "Tool", .bundleIdentifier = "com.example.tool"};
    identity.backgroundServiceIdentifiers = std::vector<std::string>{"com.example.tool.agent"};
    identity.packageReceipts = {"com.example.tool.pkg"};
    FileFinding finding;
    finding.id = idB;
    finding.url = FileURL::file("/Users/me/Library/Preferences/com.example.tool.plist");
    // The quotes and the newline must be escaped in JSON, so an unescaped string written by hand
    // would show up as a difference.
    finding.evidence = {MatchEvidence{idC, EvidenceKind::location, "The name \"matches\".\n", 40}};
    finding.byteCount = 1;
    finding.modifiedAt = at(900);
    finding.displayName = "Tool preferences";
    // The leading zero makes the last number octal: 0100000 is 32768 in decimal.
    finding.diskIdentity = DiskIdentity{1, 2, 0100000};
    // The same finding is listed twice so that the array inside the snapshot needs a separator
    // between elements.
    const AnalysisSnapshot snapshot{.id = idA,
                                    .createdAt = at(1000),
                                    .appURL = FileURL::directory("/Applications/Tool.app"),
                                    .identity = identity,
                                    .isApplicationRunning = true,
                                    .findings = {finding, finding}};
    // Together with the successful operation beside it, this one covers both states of each
    // optional field: one has a trash location and no error, the other an error and a reason but
    // no trash location.
    TrashOperation failed = operation("/Users/me/Library/Caches/com.example.tool");
    failed.succeeded = false;
    failed.trashedURL.reset();
    // The bytes 0xff and 0xfe can't occur in valid UTF-8. A JSON dump with the default strict
    // handler throws on them, so the writer has to replace them just as the expected text does.
    failed.errorDescription = std::string("Not moved: \xff\xfe.");
    failed.failureReason = RemovalFailureReason::needsAdministrator;
    return UninstallRecord{.id = idA,
                           .createdAt = at(1100),
                           .identity = identity,
                           .preRemovalSnapshot = snapshot,
                           .operations = {operation("/Applications/Tool.app"), failed},
                           .postRemovalSnapshot = snapshot,
                           .backgroundServiceOperations = {{{idC, "com.example.tool.agent", true, false, "Not paused."}}},
                           .followUpSnapshot = snapshot};
}

// Empty lists and no optional part.
UninstallRecord bareRecord() {
    return UninstallRecord{.id = idB,
                           .createdAt = at(1200),
                           .identity = {},
                           .preRemovalSnapshot = AnalysisSnapshot{.id = idC},
                           .operations = {},
                           .postRemovalSnapshot = std::nullopt,
                           .backgroundServiceOperations = std::nullopt,
                           .followUpSnapshot = std::nullopt};
}

// Over a mebibyte of operations and findings.
UninstallRecord longRecord() {
    // Starting from the bare record keeps the later snapshots absent, so the size comes from the
    // two long lists alone.
    UninstallRecord record = bareRecord();
    // To pass a mebibyte, each round has to add about 262 bytes of text, since 1048576 / 4000 is
    // roughly 262. One operation and one finding per round share that load.
    for (int index = 0; index < 4000; ++index) {
        const std::string path = "/Users/me/Library/Caches/com.example.tool/item-" + std::to_string(index);
        record.operations.push_back(operation(path));
        FileFinding finding;
        finding.id = idA;
        finding.url = FileURL::file(path);
        finding.diskIdentity = DiskIdentity{1, std::uint64_t(index), 0100000};
        record.preRemovalSnapshot.findings.push_back(finding);
    }
    return record;
}

// One document of all the records, as the file was printed before it was written piece by piece.
std::string asOneDocument(const std::vector<UninstallRecord>& records) {
    // Two-space indentation, non-ASCII characters left as they are, and invalid UTF-8 replaced
    // instead of throwing. Changing any of these arguments changes the text that the writer is
    // held to.
    return Json(records).dump(2, ' ', false, Json::error_handler_t::replace);
}

TEST(HistoryTextTest, PrintsWhatOneDocumentOfAllRecordsPrints) {
    const std::vector<std::vector<UninstallRecord>> histories = {
        {}, {bareRecord()}, {fullRecord()}, {fullRecord(), bareRecord(), longRecord()}};
    for (const auto& records : histories) {
        std::string text;
        int pieces = 0;
        EXPECT_TRUE(writeHistoryText(records, [&](std::string_view piece) {
            // The piece is a view, so its characters are copied during the call and need not stay
            // valid after it.
            text += piece;
            ++pieces;
            return true;
        }));
        EXPECT_EQ(text, asOneDocument(records)) << records.size() << " records";
        // Only the three-record history contains the long record. The shorter ones may arrive in
        // any number of pieces, so nothing is asked of them.
        if (records.size() == 3) {
            EXPECT_GT(pieces, 1);
        }
    }
}

TEST(HistoryTextTest, StopsAtTheFirstPieceRefused) {
    int pieces = 0;
    // Two long records leave plenty to write after the first piece, so a count of one shows that
    // the refusal stopped the writer and not the end of the text.
    EXPECT_FALSE(writeHistoryText({longRecord(), longRecord()}, [&](std::string_view) {
        ++pieces;
        return false;
    }));
    EXPECT_EQ(pieces, 1);
}

}  // namespace
}  // namespace corvanta
