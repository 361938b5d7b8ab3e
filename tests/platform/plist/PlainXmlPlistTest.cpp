/*
 * Holds the plain XML reader to the answers of libplist. parsePlainXmlPropertyList returns a value
 * for the forms it handles and nothing for the rest, and fullParse supplies the reference answer
 * for the same bytes. The tests cover common documents the plain reader must accept, other forms
 * where parsePropertyList must still agree with the reference, and damaged copies of one
 * Info.plist where acceptance is optional but a wrong value is not.
 */
#include "platform/plist/PlainXmlPlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/plist/PropertyList.h"

namespace corvanta {
namespace {

constexpr std::size_t cap = 1 << 20;

// What libplist alone makes of the bytes: a leading comment is beyond the plain form.
Result<PlistValue, PlistError> fullParse(const std::string& bytes) { return parsePropertyList("<!---->" + bytes, cap); }

std::string plistDocument(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

// Holds the five predefined entities, a non-ASCII letter, a negative integer, outer spaces in a
// string and empty elements written with two tags. The damage test below derives its variants from
// it.
const std::string infoPlist = plistDocument(
    "<dict>\n"
    "\t<key>CFBundleIdentifier</key>\n\t<string>com.example.Café</string>\n"
    "\t<key>CFBundleName</key>\n\t<string>Tom &amp; Jerry &lt;Pro&gt; &quot;X&quot; &apos;Y&apos;</string>\n"
    "\t<key>LSUIElement</key>\n\t<true/>\n"
    "\t<key>NSSupportsSuddenTermination</key>\n\t<false/>\n"
    "\t<key>Build</key>\n\t<integer>-42</integer>\n"
    "\t<key>Types</key>\n\t<array>\n\t\t<dict>\n\t\t\t<key>Roles</key>\n\t\t\t<array></array>\n\t\t</dict>\n"
    "\t\t<string>  spaced  </string>\n\t\t<string></string>\n\t</array>\n"
    "</dict>");

TEST(PlainXmlPlistTest, ReadsTheCommonFormsAsLibplistDoes) {
    // These must be accepted, not merely read correctly. Entities are decoded once, so
    // &gt;&amp;amp; gives >&amp; and the rest is not decoded again. A line end of \r\n is fine
    // between elements here; inside a string it belongs to the other forms below.
    const std::vector<std::string> documents{
        infoPlist,
        xmlPropertyList(PlistValue::Dictionary{{"CFBundleIdentifier", "com.vendor.app"},
                                               {"Count", std::int64_t{123456789012345678}},
                                               {"Zero", 0},
                                               {"Flags", PlistValue::Array{true, false, "x"}},
                                               {"Nested", PlistValue::Dictionary{{"k", "v"}}}}),
        "<plist><string>bare</string></plist>",
        "<plist version=\"1.0\">\r\n<array>\r\n<string>a\tb\nc</string>\r\n</array>\r\n</plist>",
        plistDocument("<dict><key></key><string>empty key</string><key> k </key><string>é\xff\xfe</string></dict>"),
        plistDocument("<integer>-0</integer>"),
        plistDocument("<string>&gt;&amp;amp;</string>"),
    };
    for (const auto& document : documents) {
        SCOPED_TRACE(document);
        // Checked before the comparison, because an empty result is a legal answer in general but
        // would mean here that a common form had been dropped.
        const auto plain = parsePlainXmlPropertyList(document);
        ASSERT_TRUE(plain.has_value());
        const auto full = fullParse(document);
        ASSERT_TRUE(full.ok());
        EXPECT_EQ(*plain, full.value());
    }
}

// Forms the plain reader could misread leave the decision to libplist, so every caller sees one answer.
TEST(PlainXmlPlistTest, EveryOtherFormGetsLibplistsAnswer) {
    // Some of these are valid lists and some are broken. The test does not say which: it only
    // requires the general entry to agree with libplist.
    std::vector<std::string> documents{
        plistDocument("<dict><key>a</key><string>1</string><key>a</key><string>2</string></dict>"),
        plistDocument("<integer>010</integer>"),
        plistDocument("<integer>0x10</integer>"),
        plistDocument("<integer>1234567890123456789</integer>"),
        plistDocument("<dict><key>CF$UID</key><integer>3</integer></dict>"),
        plistDocument("<string>&#65;&#x42;</string>"),
        plistDocument("<string>&nbsp;</string>"),
        plistDocument("<string>a\r\nb</string>"),
        plistDocument("<string>a\x01</string>"),
        plistDocument("<string><![CDATA[<x>]]></string>"),
        plistDocument("<dict><!-- note --><key>a</key><string>b</string></dict>"),
        plistDocument("<dict/>"),
        plistDocument("<string/>"),
        plistDocument("<real>1.5</real>"),
        plistDocument("<date>2020-01-01T00:00:00Z</date>"),
        plistDocument("<data>AAE=</data>"),
        plistDocument("<string>a</strin>"),
        plistDocument("<string>a</string><string>b</string>"),
        plistDocument("<dict><key>a</key></dict>"),
        plistDocument("<string>a</string>") + "junk",
        "<!DOCTYPE plist [<!ENTITY x \"y\">]><plist><string>&x;</string></plist>",
        "<plist/>",
        "<plist version=\"1.0\"/><string>a</string>",
        " <plist><string>a</string></plist>",
        "\xef\xbb\xbf<plist><string>a</string></plist>",
        "<plist><string>a</string>",
        "<plist>" + std::string(600, 'x'),
    };
    // Eighty levels are well within what parsePropertyList accepts, so this document has a proper
    // value and the depth must not change it.
    std::string deep = "<plist>";
    for (int level = 0; level < 80; ++level) deep += "<array>";
    for (int level = 0; level < 80; ++level) deep += "</array>";
    documents.push_back(deep + "</plist>");
    for (const auto& bytes : documents) {
        SCOPED_TRACE(bytes);
        // Whole results are compared, so a refusal has to match as well as a value.
        EXPECT_EQ(parsePropertyList(bytes, cap), fullParse(bytes));
    }
}

// Damaged copies of an Info.plist: whatever the plain reader accepts, libplist reads the same way.
TEST(PlainXmlPlistTest, DamagedDocumentsItAcceptsReadAsLibplistReadsThem) {
    std::vector<std::string> variants;
    // Each position yields 30 variants: a prefix, a copy without that byte, and one overwrite and
    // one insertion for each of 14 characters.
    for (std::size_t index = 0; index < infoPlist.size(); ++index) {
        variants.push_back(infoPlist.substr(0, index));
        variants.push_back(std::string(infoPlist).erase(index, 1));
        for (const char replacement : {'<', '>', '/', '&', ' ', '"', '\'', '?', '!', '\r', '\0', 'x', '-', '0'}) {
            std::string changed = infoPlist;
            changed[index] = replacement;
            variants.push_back(std::move(changed));
            variants.push_back(std::string(infoPlist).insert(index, 1, replacement));
        }
    }
    std::size_t accepted = 0;
    for (const auto& variant : variants) {
        const auto plain = parsePlainXmlPropertyList(variant);
        // Refusing is not an error here, as the caller then turns to libplist. Only an accepted
        // variant makes a claim that can be wrong.
        if (!plain) continue;
        ++accepted;
        const auto full = fullParse(variant);
        ASSERT_TRUE(full.ok()) << variant;
        ASSERT_EQ(*plain, full.value()) << variant;
    }
    // Without this the test would pass for a reader that refuses everything. At least one variant
    // is sound: overwriting the first byte, already <, with < leaves infoPlist unchanged.
    EXPECT_GT(accepted, 0u);
}

}  // namespace
}  // namespace corvanta
