/*
 * Checks two steps of handling system extensions: reading records from the db.plist database, and
 * wording the advice on how to remove one. The reader drops a malformed entry without losing its
 * neighbours and gives an empty list when the database as a whole can't be used. The advice is put
 * together from the item's path and, where one exists, its record. It is returned as evidence of
 * weight zero, so it informs without affecting a score.
 */
#include "kit/inspection/SystemExtensionCatalog.h"

#include <gtest/gtest.h>

#include "platform/plist/PropertyList.h"
#include "testing/FixtureFiles.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

using Dictionary = PlistValue::Dictionary;
using Array = PlistValue::Array;

class SystemExtensionCatalogTest : public ::testing::Test {
protected:
    // Stores the value in binary form under the file name that the catalog looks for. A second
    // call in the same test replaces the first database.
    std::vector<SystemExtensionRecord> load(const PlistValue& database) {
        fixture::writeFile(folder_.path() + "/db.plist", binaryPropertyList(database));
        return SystemExtensionCatalog::load(FileURL::directory(folder_.path()));
    }

    TemporaryFolder folder_;
};

TEST_F(SystemExtensionCatalogTest, ReadsEntriesAndDropsMalformedOnesAlone) {
    // Carries every field the reader takes, plus keys it must ignore. Of the five references two
    // identifiers remain: the blank one and the one without an identifier are dropped, and the
    // repeated "com.example.app" is kept once, in first place. The bundle path loses its "./"
    // part.
    const Dictionary full = {
        {"identifier", "com.example.filter"},
        {"uniqueID", "6A1F0C8E-0000-4000-8000-000000000001"},
        {"state", "activated_enabled"},
        {"categories", Array{"com.apple.system_extension.network_extension"}},
        {"teamID", "ABCDE12345"},
        {"container", Dictionary{{"bundlePath", "/Applications/./Example.app"}, {"other", 1}}},
        {"references", Array{Dictionary{{"teamID", "ABCDE12345"}, {"appIdentifier", "com.example.app"}},
                             Dictionary{{"appIdentifier", " "}}, Dictionary{{"appIdentifier", "com.example.app"}},
                             Dictionary{{"teamID", "ABCDE12345"}}, Dictionary{{"appIdentifier", "com.example.other"}}}},
        {"ignored", 42},
    };
    // Nine entries go in and two come out. A missing optional field is fine, as the minimal entry
    // shows, but a field of the wrong type discards its entire entry. That holds even for the team
    // of a reference, which never reaches the record. An entry without a string identifier is
    // dropped as well.
    const Array entries = {
        full,
        Dictionary{{"identifier", "com.example.bad"}, {"categories", "com.apple.system_extension.network_extension"}},
        Dictionary{{"identifier", "com.example.minimal"}},
        Dictionary{{"state", "terminated"}},
        Dictionary{{"identifier", "com.example.badref"}, {"references", Array{"com.example.app"}}},
        Dictionary{{"identifier", "com.example.badcontainer"}, {"container", Dictionary{{"bundlePath", 3}}}},
        Dictionary{{"identifier", 7}},
        "not a dictionary",
        Dictionary{{"identifier", "com.example.badteam"}, {"references", Array{Dictionary{{"teamID", true}}}}},
    };
    // Survivors keep their database order, and absent fields come back as nullopt or empty lists.
    EXPECT_EQ(load(Dictionary{{"extensions", entries}}),
              (std::vector<SystemExtensionRecord>{
                  {"com.example.filter", "6A1F0C8E-0000-4000-8000-000000000001", "activated_enabled",
                   {"com.apple.system_extension.network_extension"}, "ABCDE12345", "/Applications/Example.app",
                   {"com.example.app", "com.example.other"}},
                  {"com.example.minimal", std::nullopt, std::nullopt, {}, std::nullopt, std::nullopt, {}},
              }));
}

TEST_F(SystemExtensionCatalogTest, NoRecordsFromADatabaseOfAnotherShape) {
    // Each case breaks one level further out: no extensions key, extensions that are not an array,
    // then a root that is not a dictionary.
    EXPECT_TRUE(load(Dictionary{{"other", 1}}).empty());
    EXPECT_TRUE(load(Dictionary{{"extensions", Dictionary{}}}).empty());
    EXPECT_TRUE(load(Array{Dictionary{{"identifier", "x"}}}).empty());
    // Written directly because load() would encode the text as a valid property list.
    fixture::writeFile(folder_.path() + "/db.plist", "not a property list");
    EXPECT_TRUE(SystemExtensionCatalog::load(FileURL::directory(folder_.path())).empty());
    EXPECT_TRUE(SystemExtensionCatalog::load(FileURL::directory(folder_.path() + "/missing")).empty());
}

TEST(SystemExtensionGuidanceTest, SentencesFollowTheItemAndItsRecord) {
    // The whole advice for a kernel extension. Nothing is appended to it, even when the record has
    // a team and a state.
    const std::string kext =
        "This is a legacy kernel extension (kext) left in place by an app or driver. Do not move it to the Trash. Kernel "
        "extensions load only with your approval, so a leftover one is inert. To clear it, use the owning app's or "
        "driver's uninstaller, or remove it with administrator rights. If unsure, it is safe to leave in place.";
    const std::string system =
        "This is a system extension the app installed. Removing the app does not remove it, and it should not be moved "
        "to the Trash because macOS keeps its own staged copy.";
    // Begins with a space because it is joined straight onto the sentence before it. The more
    // specific settings paths below do the same.
    const std::string general = " To turn it off: System Settings > General > Login Items & Extensions.";
    // Sets only the three fields that vary between the cases; the fixed identifier turns up again
    // in the expected command.
    const auto record = [](std::vector<std::string> categories, std::optional<std::string> team,
                           std::optional<std::string> state) {
        return SystemExtensionRecord{"com.example.ext", std::nullopt, std::move(state), std::move(categories),
                                     std::move(team), std::nullopt, {}};
    };
    struct Case {
        const char* name;
        std::optional<SystemExtensionRecord> record;
        std::string item;
        std::string expected;
    };
    // The sentences come in a fixed order: what it is, where to turn it off, the command, the
    // state. A network category wins over a driver category when both are present. The command
    // needs a team, which it prints before the identifier, so rows without one omit it.
    // "terminated" and "uninstalling" share a sentence, while "activated_enabled" adds none. An
    // item is a kernel extension by its path ending in any case, so "Foo.KEXT" counts, and a path
    // with no ending gets the system extension text.
    const std::vector<Case> cases = {
        {"a kernel extension", record({}, "ABCDE12345", "terminated"), "/Library/Extensions/Foo.KEXT", kext},
        {"no record", std::nullopt, "/Library/SystemExtensions/x/com.example.ext.systemextension", system + general},
        {"network extension waiting for approval",
         record({"com.apple.system_extension.network_extension", "com.apple.system_extension.driver_extension"},
                "ABCDE12345", "activated_waiting_for_user"),
         "/x.systemextension",
         system + " To turn it off: System Settings > General > Login Items & Extensions > Network Extensions." +
             " Advanced: systemextensionsctl uninstall ABCDE12345 com.example.ext" +
             " It is staged and waiting for approval, so it is not active yet."},
        {"driver extension being removed", record({"com.apple.system_extension.driver_extension"}, std::nullopt, "terminated"),
         "/x.dext",
         system + " To turn it off: System Settings > General > Login Items & Extensions > Driver Extensions." +
             " macOS has already started removing it; the staged files usually clear after a restart."},
        {"uninstalling", record({}, std::nullopt, "uninstalling"), "/x",
         system + general + " macOS has already started removing it; the staged files usually clear after a restart."},
        {"another category and state", record({"com.apple.system_extension.endpoint_security"}, "ABCDE12345", "activated_enabled"),
         "/x", system + general + " Advanced: systemextensionsctl uninstall ABCDE12345 com.example.ext"},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since the long texts alone are hard to tell apart.
        SCOPED_TRACE(c.name);
        const auto evidence = SystemExtensionCatalog::removalGuidance(c.record, FileURL::directory(c.item));
        EXPECT_EQ(evidence.kind, EvidenceKind::removalGuidance);
        EXPECT_EQ(evidence.weight, 0);
        EXPECT_EQ(evidence.explanation, c.expected);
    }
}

}  // namespace
}  // namespace corvanta
