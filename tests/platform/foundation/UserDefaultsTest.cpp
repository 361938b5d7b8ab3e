/*
 * Checks the store of user settings in two parts. A typed suite runs the same tests against the
 * in-memory and the plist-file version, so both keep one contract for reading, storing, removing
 * and falling back to registered values. The second part covers what only a file can show: format,
 * permissions, changes seen by another reader, values kept byte for byte, and files that cannot be
 * read or written. Those tests look at the file itself as well as at the answers of the object.
 */
#include "platform/foundation/UserDefaults.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/DirectoryListing.h"
#include "platform/foundation/FileIO.h"
#include "platform/plist/PropertyList.h"
#include "testing/RawBinaryPlist.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

// The behaviour both implementations share.
template <typename Defaults>
class UserDefaultsContract : public ::testing::Test {
protected:
    // Both kinds come back as the base type, so the tests use the shared interface alone. The file
    // version gets a path whose folders do not exist yet, so its first change has to create them.
    std::unique_ptr<UserDefaults> makeDefaults() {
        if constexpr (std::is_same_v<Defaults, PlistFileUserDefaults>)
            return std::make_unique<PlistFileUserDefaults>(folder.path() + "/Library/Preferences/test.plist");
        else
            return std::make_unique<InMemoryUserDefaults>();
    }

    TemporaryFolder folder;
};

using Implementations = ::testing::Types<InMemoryUserDefaults, PlistFileUserDefaults>;
// Each TYPED_TEST below runs once for each type in the list; an implementation added there meets
// the whole contract.
TYPED_TEST_SUITE(UserDefaultsContract, Implementations);

TYPED_TEST(UserDefaultsContract, StoresReadsAndRemovesValues) {
    auto defaults = this->makeDefaults();
    EXPECT_FALSE(defaults->boolForKey("Flag"));
    EXPECT_EQ(defaults->object("Flag"), std::nullopt);

    EXPECT_TRUE(defaults->setBool("Flag", true));
    EXPECT_TRUE(defaults->set("Corvanta Main Window Frame", PlistValue("10 20 800 600 0 0 1440 900 ")));
    EXPECT_TRUE(defaults->boolForKey("Flag"));
    EXPECT_EQ(defaults->stringForKey("Corvanta Main Window Frame"), "10 20 800 600 0 0 1440 900 ");
    // A stored boolean is not turned into text.
    EXPECT_EQ(defaults->stringForKey("Flag"), std::nullopt);

    EXPECT_TRUE(defaults->setBool("Flag", false));
    EXPECT_FALSE(defaults->boolForKey("Flag"));
    // A stored false is still a value. boolForKey gives false for it and for an unset key alike;
    // object tells the two apart.
    EXPECT_EQ(defaults->object("Flag"), PlistValue(false));

    EXPECT_TRUE(defaults->removeObject("Flag"));
    // Removing a key that was never set counts as success.
    EXPECT_TRUE(defaults->removeObject("Never set"));
    EXPECT_EQ(defaults->object("Flag"), std::nullopt);
    EXPECT_TRUE(defaults->stringForKey("Corvanta Main Window Frame"));
}

TYPED_TEST(UserDefaultsContract, ReadsNumbersAsBooleansAndOtherKindsAsFalse) {
    auto defaults = this->makeDefaults();
    ASSERT_TRUE(defaults->set("one", PlistValue(1)));
    ASSERT_TRUE(defaults->set("zero", PlistValue(0)));
    // Cutting 0.5 down to an integer would give 0 and so false; a number counts as true when it is
    // not zero.
    ASSERT_TRUE(defaults->set("half", PlistValue(0.5)));
    ASSERT_TRUE(defaults->set("text", PlistValue("YES")));
    ASSERT_TRUE(defaults->set("list", PlistValue(PlistValue::Array{PlistValue(true)})));
    EXPECT_TRUE(defaults->boolForKey("one"));
    EXPECT_FALSE(defaults->boolForKey("zero"));
    EXPECT_TRUE(defaults->boolForKey("half"));
    EXPECT_FALSE(defaults->boolForKey("text"));
    EXPECT_FALSE(defaults->boolForKey("list"));
}

TYPED_TEST(UserDefaultsContract, FallsBackToRegisteredValuesThatAreNeverStored) {
    auto defaults = this->makeDefaults();
    defaults->registerDefaults({{"ApplePersistenceIgnoreState", PlistValue(true)}, {"Other", PlistValue(1)}});
    // A second registration merges into the first: "Other" becomes 2 and the key left out here
    // keeps its value.
    defaults->registerDefaults({{"Other", PlistValue(2)}});
    EXPECT_TRUE(defaults->boolForKey("ApplePersistenceIgnoreState"));
    EXPECT_EQ(defaults->object("Other"), PlistValue(2));

    // A stored false wins over the registered true, and removing it uncovers the registered value
    // again.
    ASSERT_TRUE(defaults->setBool("ApplePersistenceIgnoreState", false));
    EXPECT_FALSE(defaults->boolForKey("ApplePersistenceIgnoreState"));
    ASSERT_TRUE(defaults->removeObject("ApplePersistenceIgnoreState"));
    EXPECT_TRUE(defaults->boolForKey("ApplePersistenceIgnoreState"));
}

class PlistFileUserDefaultsTest : public ::testing::Test {
protected:
    std::string preferencesFolder() const { return folder.path() + "/Library/Preferences"; }
    std::string path() const { return preferencesFolder() + "/com.dwo.corvanta.plist"; }

    TemporaryFolder folder;
};

TEST_F(PlistFileUserDefaultsTest, WritesABinaryPlistThatAnotherReaderSees) {
    PlistFileUserDefaults writer(path());
    writer.registerDefaults({{"Registered", PlistValue(true)}});
    ASSERT_TRUE(writer.setBool("CorvantaTrashAgentEnabled", true));
    ASSERT_TRUE(writer.setBool("CorvantaHasOnboarded", true));

    const std::string bytes = readFile(path(), 1 << 20).value();
    EXPECT_EQ(bytes.substr(0, 8), "bplist00");
    // The dictionary has to match exactly, so this also shows that "Registered" did not reach the
    // file.
    EXPECT_EQ(parsePropertyList(bytes, 1 << 20).value(),
              PlistValue(PlistValue::Dictionary{{"CorvantaHasOnboarded", PlistValue(true)},
                                                {"CorvantaTrashAgentEnabled", PlistValue(true)}}));
    struct stat info {};
    ASSERT_EQ(::stat(path().c_str(), &info), 0);
    // The writer made both the file and its folder, and neither gives other users any access.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(preferencesFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    // The reader is created before the writer's next change and still has to see it, so it cannot
    // keep answering from what it read first.
    const PlistFileUserDefaults reader(path());
    EXPECT_TRUE(reader.boolForKey("CorvantaTrashAgentEnabled"));
    EXPECT_FALSE(reader.boolForKey("Registered"));
    ASSERT_TRUE(writer.setBool("CorvantaTrashAgentEnabled", false));
    EXPECT_FALSE(reader.boolForKey("CorvantaTrashAgentEnabled"));
    EXPECT_TRUE(reader.boolForKey("CorvantaHasOnboarded"));
}

TEST_F(PlistFileUserDefaultsTest, ReadsAnXmlPlistWrittenByOthers) {
    ASSERT_TRUE(createDirectories(preferencesFolder(), 0700));
    ASSERT_TRUE(writeFileAtomically(path(), xmlPropertyList(PlistValue::Dictionary{{"Flag", PlistValue(true)}})));
    EXPECT_TRUE(PlistFileUserDefaults(path()).boolForKey("Flag"));
}

TEST_F(PlistFileUserDefaultsTest, AChangeKeepsEveryOtherValueExactlyAsStored) {
    ASSERT_TRUE(createDirectories(preferencesFolder(), 0700));
    // Dates far from 2001 and with fractions libplist's 32-bit date calls cannot carry.
    const std::string early = rawDate(-2'500'000'000.123456789);
    const std::string late = rawDate(5'000'000'000.1);
    const std::string recent = rawDate(700'000'000.000001);
    // The first object is the dictionary, and its pairs are positions in this list: {1, 2} maps
    // the string "Early" to the bytes of `early`.
    ASSERT_TRUE(writeFileAtomically(path(), rawBinaryPlist({rawDictionary({{1, 2}, {3, 4}, {5, 6}}), rawAsciiString("Early"),
                                                           early, rawAsciiString("Late"), late, rawAsciiString("Recent"), recent})));
    PlistFileUserDefaults defaults(path());
    ASSERT_TRUE(defaults.setBool("Flag", true));
    ASSERT_TRUE(defaults.removeObject("Late"));

    const std::string bytes = readFile(path(), 1 << 20).value();
    // The search is for the raw bytes, so a date that was decoded and encoded again with the
    // slightest rounding would not be found.
    EXPECT_NE(bytes.find(early), std::string::npos);
    EXPECT_NE(bytes.find(recent), std::string::npos);
    EXPECT_EQ(bytes.find(late), std::string::npos);
    const PlistValue stored = parsePropertyList(bytes, 1 << 20).value();
    // Three entries to begin with, plus "Flag" and minus "Late".
    EXPECT_EQ(stored.dictionary()->size(), 3u);
    EXPECT_EQ(stored.find("Flag")->boolean(), true);
    // 2,500,000,000.123 seconds before 2001 is 19:33:19.877 on that day. The fraction is cut off
    // downwards; rounding would give 19:33:20.
    EXPECT_EQ(formatISO8601(*stored.find("Early")->date()), "1921-10-12T19:33:19Z");
}

TEST_F(PlistFileUserDefaultsTest, StoringWhatIsStoredWritesNothing) {
    PlistFileUserDefaults defaults(path());
    // A change puts a new file in place of the old one, so the inode number tells whether anything
    // was written.
    const auto inode = [&] {
        struct stat info {};
        EXPECT_EQ(::stat(path().c_str(), &info), 0);
        return info.st_ino;
    };
    ASSERT_TRUE(defaults.set("Frame", PlistValue(std::string("0 0 800 600"))));
    const auto written = inode();
    ASSERT_TRUE(defaults.set("Frame", PlistValue(std::string("0 0 800 600"))));
    EXPECT_EQ(inode(), written);
    ASSERT_TRUE(defaults.set("Frame", PlistValue(std::string("0 0 900 600"))));
    EXPECT_NE(inode(), written);
    EXPECT_EQ(defaults.stringForKey("Frame"), "0 0 900 600");
}

TEST_F(PlistFileUserDefaultsTest, UnreadableFilesReadAsEmptyAndAreSetAsideBeforeTheNextChange) {
    ASSERT_TRUE(createDirectories(preferencesFolder(), 0700));
    // In turn: text that is no plist, a binary header with next to nothing behind it, a valid
    // plist whose root is an array instead of a dictionary, and 5 MiB of blanks.
    const std::string unreadable[] = {
        "not a plist",
        "bplist00\x01\x02",
        xmlPropertyList(PlistValue::Array{PlistValue(true)}),
        std::string(5u << 20, ' '),
    };
    for (const auto& bytes : unreadable) {
        SCOPED_TRACE(bytes.substr(0, 20));
        ASSERT_TRUE(writeFileAtomically(path(), bytes));
        PlistFileUserDefaults defaults(path());
        EXPECT_EQ(defaults.object("Flag"), std::nullopt);
        ASSERT_TRUE(defaults.setBool("Flag", true));
        // The new file starts from an empty dictionary, so it holds the changed key and nothing
        // else.
        EXPECT_EQ(readPropertyListFile(path(), 1 << 20).value(), PlistValue(PlistValue::Dictionary{{"Flag", true}}));

        std::vector<std::string> kept;
        for (const auto& name : visibleEntries(preferencesFolder())) {
            if (name.starts_with("com.dwo.corvanta.plist.unreadable-")) kept.push_back(name);
        }
        // back() on an empty vector is undefined, so this check has to stop the test first.
        ASSERT_FALSE(kept.empty());
        // The copy set aside must hold the old bytes unchanged. The limit of 8 MiB leaves room for
        // the 5 MiB sample.
        EXPECT_EQ(readFile(preferencesFolder() + "/" + kept.back(), 8u << 20).value(), bytes);
        // Clearing the copies makes sure that the next round finds its own and not one from this
        // round.
        for (const auto& name : kept) ASSERT_EQ(::unlink((preferencesFolder() + "/" + name).c_str()), 0);
    }
}

TEST_F(PlistFileUserDefaultsTest, ReportsAChangeThatCannotBeWritten) {
    // A regular file named "Library" blocks the folders below it even for root, which permission
    // bits would not.
    ASSERT_TRUE(writeFileAtomically(folder.path() + "/Library", "a file where the folder should be"));
    PlistFileUserDefaults defaults(path());
    EXPECT_FALSE(defaults.setBool("Flag", true));
    // After a failed write the object must not answer with the value it could not store.
    EXPECT_FALSE(defaults.boolForKey("Flag"));
}

TEST_F(PlistFileUserDefaultsTest, FindsTheDomainInTheHomeFolder) {
    // HOME points at the temporary folder for this scope, so the path built from the domain name
    // can be compared with the fixture's own.
    ScopedEnvironment home("HOME", folder.path());
    EXPECT_EQ(PlistFileUserDefaults::preferencesPath("com.dwo.corvanta"), path());
}

}  // namespace
}  // namespace corvanta
