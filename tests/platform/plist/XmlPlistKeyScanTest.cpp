/*
 * Checks that reading a few string keys out of an XML list agrees with a full parse. The same
 * bytes are read in three ways: fullParseOfAskedKeys is the reference, parsePropertyListKeys must
 * match it in value and in error, and scanXmlPlistStrings may decline by returning nothing but
 * must be right when it answers. Each case also states whether the scan should answer, so one that
 * began to decline ordinary lists would be noticed.
 */
#include "platform/plist/XmlPlistKeyScan.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/plist/PropertyList.h"

namespace corvanta {
namespace {

constexpr std::size_t cap = 1 << 20;
constexpr const char* keys[] = {"CFBundleName", "CFBundleIdentifier", "CFBundleShortVersionString"};

// The entries land directly in the root dictionary, so a key passed here is at the level the scan
// is asked about.
std::string wrapped(const std::string& entries) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
)" + entries + "\n</dict>\n</plist>\n";
}

// What the full parser gives, with only the asked entries kept.
Result<PlistValue, PlistError> fullParseOfAskedKeys(const std::string& bytes) {
    auto whole = parsePropertyList(bytes, cap);
    // Failures and roots other than a dictionary pass through unchanged, which is also what
    // parsePropertyListKeys promises for them.
    if (!whole || !whole.value().dictionary()) return whole;
    PlistValue::Dictionary kept;
    // A key missing from the list is skipped, so the reference can hold fewer entries than were
    // asked for, or none.
    for (const char* key : keys)
        if (const PlistValue* value = whole.value().find(key)) kept.emplace(key, *value);
    return PlistValue(std::move(kept));
}

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

TEST(XmlPlistKeyScan, ReadsWhatTheFullParserReadsOrLeavesTheListToIt) {
    const std::string common = "<key>CFBundleName</key><string>Mail</string>";
    // A false in scanned does not mean the list is bad. An array root, a comment or an asked key
    // with an integer value is valid and simply left to the full parser. Keys are compared after
    // decoding: &#78; is N, so CFBundle&#78;ame must be found as CFBundleName. A key inside a
    // nested dictionary must not replace or stand in for one in the root.
    const struct {
        const char* what;
        std::string bytes;
        bool scanned;
    } cases[] = {
        {"plain", wrapped(common + "<key>CFBundleIdentifier</key>\n\t<string>com.apple.mail</string>"), true},
        {"no prolog", "<plist><dict>" + common + "</dict></plist>", true},
        {"missing keys", wrapped("<key>Other</key><string>x</string>"), true},
        {"empty dictionary", wrapped(""), true},
        {"entities and references",
         wrapped("<key>CFBundleName</key><string>&lt;A&amp;B&gt; &quot;q&apos; &#233;&#x1F600;&#x41;&#9;</string>"),
         true},
        {"escaped key", wrapped("<key>CFBundle&#78;ame</key><string>N</string>"), true},
        {"spaces and line ends kept", wrapped("<key>CFBundleName</key><string> a \r\n b </string>"), true},
        {"key inside a nested dictionary",
         wrapped("<key>Nested</key><dict><key>CFBundleName</key><string>Inner</string><key>n</key><array>"
                 "<integer>1</integer><true/><real>1.5</real><date>2001-01-01T00:00:00Z</date><data>AA==</data>"
                 "<dict/></array></dict>" + common),
         false},
        {"key inside a nested dictionary, after", wrapped(common + "<key>Nested</key><dict><key>CFBundleName</key>"
                                                               "<string>Inner</string></dict>"),
         true},
        {"asked key of another kind", wrapped("<key>CFBundleName</key><integer>3</integer>"), false},
        {"asked key twice", wrapped(common + "<key>CFBundleName</key><string>Again</string>"), false},
        {"empty string element", wrapped("<key>CFBundleName</key><string/>"), false},
        {"comment", wrapped("<!-- c -->" + common), false},
        {"CDATA", wrapped("<key>CFBundleName</key><string><![CDATA[x]]></string>"), false},
        {"unknown entity", wrapped("<key>CFBundleName</key><string>&bogus;</string>"), false},
        {"bare ampersand", wrapped("<key>Other</key><string>a&b</string>" + common), false},
        {"NUL reference", wrapped("<key>CFBundleName</key><string>&#0;</string>"), false},
        {"reference beyond Unicode", wrapped("<key>CFBundleName</key><string>&#x110000;</string>"), false},
        {"surrogate reference", wrapped("<key>CFBundleName</key><string>&#xD800;</string>"), false},
        {"value without key", wrapped(common + "<integer>1</integer>"), false},
        {"mismatched closing tag", wrapped("<key>CFBundleName</key><string>x</strin>"), false},
        {"truncated", wrapped(common).substr(0, 200), false},
        {"trailing junk", wrapped(common) + "junk", false},
        {"array root", "<plist><array><string>a</string></array></plist>", false},
        {"binary", binaryPropertyList(PlistValue::Dictionary{{"CFBundleName", "Mail"}}), false},
        {"deep nesting", wrapped("<key>a</key>" + repeated("<array>", 40) + repeated("</array>", 40) + common), false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const auto full = fullParseOfAskedKeys(test.bytes);
        const auto keyed = parsePropertyListKeys(test.bytes, cap, keys);
        // Success has to agree before either value or error is read, because each exists only in
        // its own outcome.
        ASSERT_EQ(bool(keyed), bool(full));
        if (full) {
            EXPECT_EQ(keyed.value(), full.value());
        } else {
            EXPECT_EQ(keyed.error(), full.error());
        }
        const auto scanned = scanXmlPlistStrings(test.bytes, keys);
        // Checked in both directions: an answer to a case marked false fails just as a missing
        // answer to one marked true.
        EXPECT_EQ(scanned.has_value(), test.scanned);
        if (scanned && full) {
            // The scan returns bare entries, which are wrapped as a dictionary value to compare
            // with the reference.
            EXPECT_EQ(PlistValue(*scanned), full.value());
        }
    }
}

// A missing key is a normal answer, so a scan that took a cut list for a complete one would report
// keys as absent with no sign of trouble.
TEST(XmlPlistKeyScan, ATruncatedListIsNeverTakenForAShorterOne) {
    // Contains an entity, a nested array and a nested dictionary, so the cuts also fall inside a
    // reference and at several depths.
    const std::string whole = wrapped("<key>CFBundleName</key><string>A&amp;B</string><key>n</key><array><dict>"
                                      "<key>k</key><true/></dict></array>");
    const auto full = fullParseOfAskedKeys(whole);
    // Makes sure the uncut text is valid, as otherwise declining the prefixes would prove nothing.
    ASSERT_TRUE(full);
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const auto scanned = scanXmlPlistStrings(whole.substr(0, length), keys);
        // Only the final line end may go.
        EXPECT_EQ(scanned.has_value(), length + 1 == whole.size()) << length;
    }
}

}  // namespace
}  // namespace corvanta
