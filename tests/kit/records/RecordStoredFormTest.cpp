/*
 * Checks the JSON form in which uninstall history is kept. Full and minimal records are written to
 * text and read back, and the exact member names and value texts are compared. After that, single
 * members of a stored sample are altered: wrong types, bad formats and missing required members
 * must make the whole read fail, while unknown enumeration texts, null optionals and unknown
 * members must not. Together the tests mark the line between what is rejected and what is
 * tolerated.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "kit/records/InstalledApplication.h"
#include "kit/records/UninstallRecord.h"
#include "tests/kit/records/SampleRecords.h"

namespace corvanta {
namespace {

using testing::fullRecord;

// Returns a set, so a comparison is exact about which members exist but does not depend on their
// order.
std::set<std::string> memberNames(const Json& object) {
    std::set<std::string> names;
    for (const auto& [name, value] : object.items()) names.insert(name);
    return names;
}

// Goes through the dumped text and not just the Json value, so number formats and escapes are
// tested as well. After a failed read it returns a default T, which lets the caller's comparison
// fail normally without touching a value that is not there; T must therefore be default
// constructible.
template <typename T>
T roundTripped(const T& value) {
    auto decoded = decodeJson<T>(Json(value).dump());
    EXPECT_TRUE(decoded.ok()) << (decoded.ok() ? "" : decoded.error());
    return decoded.ok() ? decoded.value() : T{};
}

TEST(RecordStoredFormTest, AFullHistoryEntryRoundTrips) {
    const UninstallRecord record = fullRecord();
    EXPECT_EQ(roundTripped(record), record);
}

TEST(RecordStoredFormTest, AMinimalHistoryEntryRoundTripsWithoutItsOptionalMembers) {
    UninstallRecord record = fullRecord();
    record.postRemovalSnapshot.reset();
    record.backgroundServiceOperations.reset();
    record.followUpSnapshot.reset();
    record.operations = {};
    record.identity = AppIdentity{.name = "Bare"};
    const Json stored = record;
    // Absent optionals are left out altogether and not written as null. Lists that are not
    // optional, such as operations and packageReceipts, are written even when empty, and reading
    // depends on that: both are required members.
    EXPECT_EQ(memberNames(stored),
              (std::set<std::string>{"id", "createdAt", "identity", "preRemovalSnapshot", "operations"}));
    EXPECT_TRUE(stored["operations"].is_array());
    EXPECT_EQ(memberNames(stored["identity"]), (std::set<std::string>{"name", "packageReceipts"}));
    EXPECT_EQ(stored["identity"]["packageReceipts"], Json::array());
    const UninstallRecord read = roundTripped(record);
    EXPECT_EQ(read, record);
    EXPECT_FALSE(read.postRemovalSnapshot || read.backgroundServiceOperations || read.followUpSnapshot);
}

TEST(RecordStoredFormTest, SmallRecordsRoundTrip) {
    // The space and the # in the path have to be escaped in the stored URL; a bare # would start a
    // fragment and cut the path short.
    const InstalledApplication application{FileURL::directory("/System/Applications/Notes #1.app"), "Notes",
                                           "com.apple.Notes", "4.11", true};
    EXPECT_EQ(roundTripped(application), application);
    // The bundle identifier and the version are absent here, so their members must not appear.
    const InstalledApplication bare{FileURL::directory("/Applications/Bare.app"), "Bare", {}, {}, false};
    EXPECT_EQ(memberNames(Json(bare)), (std::set<std::string>{"url", "name", "isSystemApplication"}));
    EXPECT_EQ(roundTripped(bare), bare);
}

TEST(RecordStoredFormTest, ValuesUseTheirStoredForms) {
    const Json stored = fullRecord();
    const Json& finding = stored["preRemovalSnapshot"]["findings"][0];
    EXPECT_EQ(stored["createdAt"], "2024-05-01T13:00:00Z");
    // A directory URL ends in a slash. Its path is percent-encoded byte by byte as UTF-8, so ü
    // becomes %C3%BC and a literal percent sign becomes %25.
    EXPECT_EQ(stored["preRemovalSnapshot"]["appURL"], "file:///Applications/Sample%20App%20%C3%BC%25.app/");
    EXPECT_EQ(finding["kind"], "Launch Agent");
    EXPECT_EQ(finding["confidence"], "Probably Leftover");
    EXPECT_EQ(finding["evidence"][0]["kind"], "Bundle identifier");
    EXPECT_EQ(finding["modifiedAt"], "2024-05-01T12:00:00Z");
    // The device and the file number are the largest unsigned 32-bit and 64-bit values, 2^32-1 and
    // 2^64-1, so a detour through a signed type or a double would show.
    EXPECT_EQ(finding["diskIdentity"], (Json{{"device", 4294967295u},
                                             {"fileNumber", 18446744073709551615u},
                                             {"fileType", 16384}}));
    EXPECT_EQ(stored["operations"][0]["failureReason"], "needsAdministrator");
}

TEST(RecordStoredFormTest, AnOperationWithoutOptionalsHasExactlyThreeMembers) {
    const TrashOperation operation{.id = "66666666-7777-4888-9999-AAAAAAAAAAAA",
                                   .originalURL = FileURL::file("/tmp/x"),
                                   .succeeded = true};
    EXPECT_EQ(memberNames(Json(operation)), (std::set<std::string>{"id", "originalURL", "succeeded"}));
}

// Identifiers are brought to upper case on reading, so ids that differ only in case compare equal
// once read.
TEST(RecordStoredFormTest, LowerCaseIdentifiersReadBackInUpperCase) {
    Json stored = fullRecord();
    stored["id"] = "d9e8f7a6-b5c4-4d3e-a2f1-0123456789ab";
    const auto read = decodeJsonValue<UninstallRecord>(stored);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value().id, "D9E8F7A6-B5C4-4D3E-A2F1-0123456789AB");
}

// One change to the stored sample; the pointer is a JSON pointer such as
// "/operations/0/succeeded".
struct Mutation {
    const char* name;
    const char* pointer;
    std::optional<Json> replacement;  // absent: the member is removed
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Mutation. Without it a failing case would be printed as raw bytes.
void PrintTo(const Mutation& mutation, std::ostream* out) { *out << mutation.name; }

// Starts from a fresh sample on each call. A member can only be erased through its parent:
// "/identity/packageReceipts" splits into "/identity" and the key "packageReceipts". The key is
// text, so removal works for members of an object, not for elements of an array.
Json mutated(const Mutation& mutation) {
    Json stored = fullRecord();
    const Json::json_pointer pointer(mutation.pointer);
    if (mutation.replacement)
        stored[pointer] = *mutation.replacement;
    else
        stored[pointer.parent_pointer()].erase(pointer.back());
    return stored;
}

// Each mutation runs as a test of its own, so one that is wrongly accepted does not hide the
// others.
class MalformedRecordTest : public ::testing::TestWithParam<Mutation> {};

TEST_P(MalformedRecordTest, FailsToRead) {
    const auto read = decodeJsonValue<UninstallRecord>(mutated(GetParam()));
    EXPECT_FALSE(read.ok());
}

INSTANTIATE_TEST_SUITE_P(
    StoredForm, MalformedRecordTest,
    ::testing::Values(
        Mutation{"IdIsANumber", "/id", Json(42)},
        Mutation{"IdIsNull", "/id", Json(nullptr)},
        Mutation{"IdIsMissing", "/id", std::nullopt},
        Mutation{"IdIsNotAUuid", "/id", Json("D9E8F7A6-B5C4-4D3E-A2F1-0123456789AZ")},
        Mutation{"IdHasNoHyphens", "/id", Json("D9E8F7A6B5C44D3EA2F10123456789AB")},
        Mutation{"DateIsMalformed", "/createdAt", Json("2024-05-01 13:00:00")},
        Mutation{"DateIsANumber", "/createdAt", Json(736261200)},
        Mutation{"DateIsImpossible", "/createdAt", Json("2024-02-30T00:00:00Z")},
        Mutation{"IdentityWithoutReceipts", "/identity/packageReceipts", std::nullopt},
        Mutation{"IdentityNameIsNull", "/identity/name", Json(nullptr)},
        Mutation{"ReceiptIsANumber", "/identity/packageReceipts/0", Json(7)},
        Mutation{"GroupsAreAString", "/identity/applicationGroups", Json("group.example")},
        Mutation{"AppURLIsAPlainPath", "/preRemovalSnapshot/appURL", Json("/Applications/Sample.app")},
        Mutation{"AppURLIsRelative", "/preRemovalSnapshot/appURL", Json("file://Applications/Sample.app")},
        Mutation{"AppURLIsNotAFileURL", "/preRemovalSnapshot/appURL", Json("https://example.com/Sample.app")},
        Mutation{"AppURLHasABadEscape", "/preRemovalSnapshot/appURL", Json("file:///Applications/%ZZ.app")},
        Mutation{"RunningIsANumber", "/preRemovalSnapshot/isApplicationRunning", Json(1)},
        Mutation{"FindingsAreAnObject", "/preRemovalSnapshot/findings", Json::object()},
        Mutation{"FindingKindIsANumber", "/preRemovalSnapshot/findings/0/kind", Json(9)},
        Mutation{"FindingConfidenceIsNull", "/preRemovalSnapshot/findings/0/confidence", Json(nullptr)},
        Mutation{"ScoreIsFractional", "/preRemovalSnapshot/findings/0/score", Json(1.5)},
        Mutation{"ScoreIsText", "/preRemovalSnapshot/findings/0/score", Json("85")},
        Mutation{"ScoreIsMissing", "/preRemovalSnapshot/findings/0/score", std::nullopt},
        Mutation{"ByteCountIsTooLarge", "/preRemovalSnapshot/findings/0/byteCount", Json(18446744073709551615u)},
        Mutation{"ModifiedAtIsMalformed", "/preRemovalSnapshot/findings/0/modifiedAt", Json("yesterday")},
        Mutation{"EvidenceWeightIsNull", "/preRemovalSnapshot/findings/0/evidence/0/weight", Json(nullptr)},
        Mutation{"EvidenceIdIsBad", "/preRemovalSnapshot/findings/0/evidence/1/id", Json("evidence-1")},
        Mutation{"DeviceIsNegative", "/preRemovalSnapshot/findings/0/diskIdentity/device", Json(-1)},
        Mutation{"FileTypeIsMissing", "/preRemovalSnapshot/findings/0/diskIdentity/fileType", std::nullopt},
        Mutation{"FileTypeIsTooLarge", "/preRemovalSnapshot/findings/0/diskIdentity/fileType", Json(4294967296u)},
        Mutation{"DiskIdentityIsAString", "/preRemovalSnapshot/findings/0/diskIdentity", Json("1:2:3")},
        Mutation{"OperationsAreMissing", "/operations", std::nullopt},
        Mutation{"TrashedURLIsNotAURL", "/operations/0/trashedURL", Json("Sample App 2.app")},
        Mutation{"SucceededIsText", "/operations/0/succeeded", Json("true")},
        Mutation{"FailureReasonIsANumber", "/operations/0/failureReason", Json(3)},
        Mutation{"PostSnapshotIsAnArray", "/postRemovalSnapshot", Json::array()},
        Mutation{"ServicePausedIsANumber", "/backgroundServiceOperations/0/paused", Json(0)},
        Mutation{"ServiceLabelIsNull", "/backgroundServiceOperations/0/serviceIdentifier", Json(nullptr)},
        Mutation{"FollowUpWithoutFindings", "/followUpSnapshot/findings", std::nullopt}),
    [](const ::testing::TestParamInfo<Mutation>& info) { return std::string(info.param.name); });

// A change that must still be readable, with the check to run on the result. The replacement is
// not optional here, because null is itself one of the values tried.
struct Reading {
    const char* pointer;
    Json replacement;
    std::function<bool(const UninstallRecord&)> check;
};

TEST(RecordStoredFormTest, UnknownEnumerationTextsAndNullOptionalsStillRead) {
    // Enumeration texts match exactly: "launch agent" differs from the stored "Launch Agent" only
    // in case and already falls back to other. Unknown confidence becomes review, unknown evidence
    // becomes location. Null in an optional member reads as absent, and an unknown member is
    // ignored.
    const std::vector<Reading> readings = {
        {"/preRemovalSnapshot/findings/0/kind", "launch agent",
         [](const UninstallRecord& r) { return r.preRemovalSnapshot.findings[0].kind == FindingKind::other; }},
        {"/preRemovalSnapshot/findings/0/confidence", "Very Sure",
         [](const UninstallRecord& r) {
             return r.preRemovalSnapshot.findings[0].confidence == FindingConfidence::review;
         }},
        {"/preRemovalSnapshot/findings/0/evidence/0/kind", "Quantum entanglement",
         [](const UninstallRecord& r) {
             return r.preRemovalSnapshot.findings[0].evidence[0].kind == EvidenceKind::location;
         }},
        {"/operations/0/failureReason", "diskOnFire",
         [](const UninstallRecord& r) { return r.operations[0].failureReason == RemovalFailureReason::other; }},
        {"/postRemovalSnapshot", nullptr, [](const UninstallRecord& r) { return !r.postRemovalSnapshot; }},
        {"/operations/0/trashedURL", nullptr, [](const UninstallRecord& r) { return !r.operations[0].trashedURL; }},
        {"/preRemovalSnapshot/findings/0/diskIdentity", nullptr,
         [](const UninstallRecord& r) { return !r.preRemovalSnapshot.findings[0].diskIdentity; }},
        {"/identity/unknownMember", "ignored", [](const UninstallRecord& r) { return r.identity.name == "Sample App"; }},
    };
    for (const Reading& reading : readings) {
        Json stored = fullRecord();
        stored[Json::json_pointer(reading.pointer)] = reading.replacement;
        const auto read = decodeJsonValue<UninstallRecord>(stored);
        // Has to be an ASSERT: the check below uses the record, which exists only if the read
        // succeeded.
        ASSERT_TRUE(read.ok()) << reading.pointer << ": " << read.error();
        EXPECT_TRUE(reading.check(read.value())) << reading.pointer;
    }
}

TEST(RecordStoredFormTest, AStoredFindingWithoutDiskIdentityStaysWithoutOne) {
    // The path "/" exists, so looking it up on disk would yield an identity. That it stays absent
    // shows that reading a stored finding does not pin one, unlike building a new finding.
    Json stored = testing::fullFinding("A1B2C3D4-0000-4000-8000-000000000001", "/");
    stored.erase("diskIdentity");
    const auto read = decodeJsonValue<FileFinding>(stored);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_FALSE(read.value().diskIdentity);
}

}  // namespace
}  // namespace corvanta
