/*
 * Checks the property list reader and writer in binary and XML form. Most tests write the tree
 * from everyKind, read the bytes back and compare, or damage those bytes first. Lists assembled by
 * hand with rawBinaryPlist supply what a value tree cannot express, such as arrays that contain
 * themselves or references to objects that do not exist. Each parse takes a byte cap, and the
 * limits on size, depth and expansion are tested with the error they must give.
 */
#include "platform/plist/PropertyList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>

#include "platform/foundation/FileIO.h"
#include "testing/RawBinaryPlist.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t cap = 1 << 20;

// A whole number of seconds, so that it survives XML, which drops the fraction that everyKind adds
// by default.
const Date someDate = dateFromReferenceSeconds(123456789);

// The date and the uid are parameters because they are the two entries XML does not return
// unchanged; the XML test passes in what it expects for them. The integers include the smallest
// 64-bit value and 2^40, which needs more than 32 bits. The data entry contains a NUL, so its
// length of 3 is given explicitly.
PlistValue everyKind(Date date = someDate + 250ms, PlistValue uid = PlistUid{7}) {
    return PlistValue::Dictionary{
        {"string", "Grüße, \"quoted\" & <tagged>"},
        {"empty", ""},
        {"negative", std::int64_t{-42}},
        {"large", std::int64_t{1} << 40},
        {"smallest", std::numeric_limits<std::int64_t>::min()},
        {"real", 1.5},
        {"yes", true},
        {"no", false},
        {"data", PlistData{std::string("\0\x01\xff", 3)}},
        {"date", date},
        {"uid", std::move(uid)},
        {"nested", PlistValue::Array{PlistValue::Dictionary{{"k", 1}}, PlistValue::Array{}, "x"}},
        {"emptyDictionary", PlistValue::Dictionary{}},
    };
}

std::string nestedXmlArrays(std::size_t depth) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    for (std::size_t i = 0; i < depth; ++i) text += "<array>";
    for (std::size_t i = 0; i < depth; ++i) text += "</array>";
    return text + "</plist>";
}

TEST(PropertyList, BinaryRoundTripsEveryKind) {
    const std::string binary = binaryPropertyList(everyKind());
    EXPECT_EQ(binary.substr(0, 8), "bplist00");
    EXPECT_EQ(parsePropertyList(binary, cap).value(), everyKind());
}

TEST(PropertyList, XmlKeepsWholeSecondsAndWritesUidsAsDictionaries) {
    const std::string xml = xmlPropertyList(everyKind());
    EXPECT_NE(xml.find("<key>CF$UID</key>"), std::string::npos);
    // The 250 ms are gone, and the uid comes back as a dictionary with the integer 7 under CF$UID,
    // not as a PlistUid.
    EXPECT_EQ(parsePropertyList(xml, cap).value(), everyKind(someDate, PlistValue::Dictionary{{"CF$UID", 7}}));
}

TEST(PropertyList, ReadsWhatThePlatformWrites) {
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>CFBundleIdentifier</key>
	<string>com.example.App</string>
	<key>LSMinimumSystemVersion</key>
	<string>14.0</string>
	<key>Count</key>
	<integer>-3</integer>
	<key>Created</key>
	<date>2001-01-02T00:00:00Z</date>
	<key>Ref</key>
	<dict><key>CF$UID</key><integer>12</integer></dict>
	<!-- <array> inside a comment does not count -->
</dict>
</plist>
)";
    const auto parsed = parsePropertyList(xml, cap);
    ASSERT_TRUE(parsed);
    const PlistValue& root = parsed.value();
    EXPECT_EQ(*root.stringFor("CFBundleIdentifier"), "com.example.App");
    EXPECT_EQ(root.find("Count")->integer(), -3);
    // The reference date is the start of 1 January 2001 UTC, so one day later is 86400 seconds.
    EXPECT_EQ(root.find("Created")->date(), dateFromReferenceSeconds(86400));
    EXPECT_EQ(root.find("Ref")->find("CF$UID")->integer(), 12);
    EXPECT_EQ(root.find("missing"), nullptr);
    // The key exists but holds an integer, and stringFor answers null for that just as for a
    // missing key.
    EXPECT_EQ(root.stringFor("Count"), nullptr);
}

TEST(PropertyList, KeyedParsingKeepsOnlyTheAskedEntriesOfADictionary) {
    static constexpr const char* keys[] = {"string", "nested", "absent"};
    const PlistValue all = everyKind();
    // The key absent is asked for but not in the source, so it adds no entry and causes no
    // failure.
    const PlistValue asked = PlistValue::Dictionary{{"string", *all.find("string")}, {"nested", *all.find("nested")}};
    for (const std::string& bytes : {xmlPropertyList(all), binaryPropertyList(all)})
        EXPECT_EQ(parsePropertyListKeys(bytes, cap, keys).value(), asked);

    // Another root, an old-style list and a failure come back as the whole parse gives them.
    const PlistValue array = PlistValue::Array{"string", 1};
    EXPECT_EQ(parsePropertyListKeys(xmlPropertyList(array), cap, keys).value(), array);
    // The entry other was not asked for and still comes back, so a caller must not take the result
    // to hold asked keys only.
    EXPECT_EQ(parsePropertyListKeys("{ string = a; other = b; }", cap, keys).value(),
              PlistValue(PlistValue::Dictionary{{"string", "a"}, {"other", "b"}}));
    EXPECT_EQ(parsePropertyListKeys("<plist><dict><key>string</key>", cap, keys).error(), PlistError::malformed);
    EXPECT_EQ(parsePropertyListKeys(xmlPropertyList(everyKind()), 10, keys).error(), PlistError::tooLarge);
}

TEST(PropertyList, DatesKeepEveryMicrosecondFarFromTheReferenceDate) {
    const Date reference = dateFromReferenceSeconds(0);
    // A binary list stores seconds as a double. Near 3,000,000,000 neighbouring doubles lie about
    // 0.48 microseconds apart, so .123457 is stored slightly off and has to be rounded to the
    // nearest microsecond; cutting it off could lose one. The negative values check the same
    // before the reference date, where the fraction counts backwards: -1.5 is 1500 ms earlier.
    const std::pair<double, Date> cases[] = {
        {-2'500'000'000.25, reference - 2'500'000'000s - 250ms},  // 1921
        {3'000'000'000.123457, reference + 3'000'000'000s + 123457us},  // 2096
        {86400.999999, reference + 86400s + 999999us},
        {-1.5, reference - 1500ms},
        {-0.000001, reference - 1us},
    };
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored);
        // The hand-made list tests reading alone; the next line adds the writer.
        EXPECT_EQ(parsePropertyList(rawBinaryPlist({rawDate(stored)}), cap).value().date(), expected);
        EXPECT_EQ(parsePropertyList(binaryPropertyList(expected), cap).value().date(), expected);
    }
    const auto early = *parseISO8601("1850-06-01T00:00:00Z");
    const auto late = *parseISO8601("2150-06-01T12:30:00Z");
    const PlistValue xmlDates = PlistValue::Array{early, late};
    EXPECT_EQ(parsePropertyList(xmlPropertyList(xmlDates), cap).value(), xmlDates);
}

TEST(PropertyList, DatesBeyondTheClocksRangeSaturate) {
    // 1e11 seconds is about 3169 years. The expected side uses 1e300, so both must land on the
    // same end of the range without the test naming that end.
    EXPECT_EQ(parsePropertyList(rawBinaryPlist({rawDate(1e11)}), cap).value().date(), dateFromReferenceSeconds(1e300));
    EXPECT_EQ(parsePropertyList(rawBinaryPlist({rawDate(-1e11)}), cap).value().date(), dateFromReferenceSeconds(-1e300));
}

TEST(PropertyList, AccessorsAnswerOnlyForTheirKind) {
    const PlistValue text("x");
    EXPECT_EQ(text.kind(), PlistValue::Kind::string);
    // Accessors that return a scalar answer with an empty optional for another kind, and those
    // that return a pointer answer with null. Nothing is converted: data is not a string, and an
    // integer is not a real.
    EXPECT_FALSE(text.integer());
    EXPECT_FALSE(text.boolean());
    EXPECT_EQ(text.dictionary(), nullptr);
    EXPECT_EQ(text.find("x"), nullptr);
    EXPECT_EQ(PlistValue(PlistData{"x"}).string(), nullptr);
    EXPECT_EQ(*PlistValue(PlistData{"x"}).data(), "x");
    EXPECT_FALSE(PlistValue(std::int64_t{1}).real());
}

TEST(PropertyList, TheSizeCapIsCheckedBeforeParsing) {
    const std::string xml = xmlPropertyList(everyKind());
    EXPECT_EQ(parsePropertyList(xml, xml.size() - 1).error(), PlistError::tooLarge);
    // The cap is inclusive: input of exactly that size is still read.
    EXPECT_TRUE(parsePropertyList(xml, xml.size()));
}

TEST(PropertyList, RejectsMalformedInput) {
    const std::string valid = binaryPropertyList(PlistValue::Array{1, 2});
    std::string badTopObject = valid;
    // The file ends with two 8-byte big-endian numbers, the top object's index and the offset
    // table's position. The ninth byte from the end is therefore the low byte of the index, and 9
    // is more than this small array has objects.
    badTopObject[badTopObject.size() - 9] = 9;
    // In the raw cases, AF 10 7F announces an array of 127 references that are not there, and D1
    // 01 02 is a dictionary with one entry, its key in object 1 and its value in object 2. Strings
    // with a NUL byte are given a length, since they would otherwise end at the NUL.
    const std::pair<std::string, std::string> cases[] = {
        {"empty", ""},
        {"text", "hello"},
        {"magic only", "bplist00"},
        {"unclosed xml", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>"},
        {"unterminated comment", "<plist><!-- <array>"},
        {"top object out of range", badTopObject},
        {"reference out of range", rawBinaryPlist({rawArray({5})})},
        {"array longer than the file", rawBinaryPlist({std::string("\xAF\x10\x7F", 3)})},
        {"array refers to itself", rawBinaryPlist({rawArray({0})})},
        {"cycle through two arrays", rawBinaryPlist({rawArray({1}), rawArray({0})})},
        {"key with a NUL byte", rawBinaryPlist({"\xD1\x01\x02", std::string("\x53k\0y", 4), "\x10\x01"})},
        {"UTF-16 key with a NUL", rawBinaryPlist({"\xD1\x01\x02", std::string("\x61\0\0", 3), "\x10\x01"})},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_FALSE(parsePropertyList(bytes, cap)) << name;
    }
}

TEST(PropertyList, EveryTruncationFailsCleanly) {
    const std::string binary = binaryPropertyList(everyKind());
    // The trailer that locates the objects sits at the very end, so every cut damages it.
    for (std::size_t length = 0; length < binary.size(); ++length) {
        EXPECT_FALSE(parsePropertyList(std::string_view(binary).substr(0, length), cap)) << length;
    }
    // Cut inside the root dictionary; a cut in the closing </plist> may still read.
    const std::string xml = xmlPropertyList(everyKind());
    // rfind picks the root's closing tag, as the dictionary nested in everyKind closes earlier.
    for (std::size_t length = 0; length < xml.rfind("</dict>"); ++length) {
        EXPECT_FALSE(parsePropertyList(std::string_view(xml).substr(0, length), cap)) << length;
    }
}

TEST(PropertyList, NestingIsBounded) {
    EXPECT_TRUE(parsePropertyList(nestedXmlArrays(400), cap));
    // Each level takes 15 bytes, so 100000 levels make about 1.5 million bytes. That is over the
    // usual cap of 1048576, which would give tooLarge, so this call raises it.
    EXPECT_EQ(parsePropertyList(nestedXmlArrays(100000), 1 << 24).error(), PlistError::tooDeep);

    std::vector<std::string> chain;
    // Object i refers to object i + 1, up to the empty array at 200. That index still fits the
    // single byte used for a reference.
    for (int i = 0; i < 200; ++i) chain.push_back(rawArray({static_cast<std::uint8_t>(i + 1)}));
    chain.push_back(rawArray({}));
    EXPECT_TRUE(parsePropertyList(rawBinaryPlist(chain), cap));

    PlistValue deep = PlistValue::Array{};
    for (int i = 0; i < 600; ++i) deep = PlistValue::Array{deep};
    // The writer accepts this tree of 601 levels; it is the reader that refuses it.
    EXPECT_EQ(parsePropertyList(binaryPropertyList(deep), cap).error(), PlistError::tooDeep);
}

TEST(PropertyList, SharedContainersCannotExpandWithoutBound) {
    // Each array holds its successor twice: 2^k nodes from k objects.
    std::vector<std::string> objects;
    // Forty doublings would give 2^40 copies, about 10^12, of the last array. The depth is only 41
    // and the bytes are few, so neither of those limits helps and the nodes must be counted as
    // they expand.
    for (std::uint8_t i = 0; i < 40; ++i) objects.push_back(rawArray({static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(i + 1)}));
    objects.push_back(rawArray({}));
    EXPECT_EQ(parsePropertyList(rawBinaryPlist(objects), cap).error(), PlistError::tooLarge);
}

TEST(PropertyList, MutatedInputNeverCrashes) {
    const std::vector<std::string> seeds = {binaryPropertyList(everyKind()), xmlPropertyList(everyKind())};
    std::mt19937 random(20261216);
    for (int round = 0; round < 3000; ++round) {
        // Even rounds damage the binary seed and odd rounds the XML one. The fixed generator seed
        // makes every run repeat the same damage.
        std::string bytes = seeds[round % seeds.size()];
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] = static_cast<char>(random());
        (void)parsePropertyList(bytes, cap);
    }
}

TEST(PropertyList, ReadsFilesWithinTheCap) {
    TemporaryFolder folder;
    const std::string path = folder.path() + "/Info.plist";
    ASSERT_TRUE(writeFileAtomically(path, binaryPropertyList(everyKind())));
    EXPECT_EQ(readPropertyListFile(path, cap).value(), everyKind());
    EXPECT_EQ(readPropertyListFile(path, 10).error(), PlistError::tooLarge);
    // A file that cannot be read has an error of its own, distinct from one whose contents are
    // bad.
    EXPECT_EQ(readPropertyListFile(folder.path() + "/missing.plist", cap).error(), PlistError::unreadable);
}

}  // namespace
}  // namespace corvanta
