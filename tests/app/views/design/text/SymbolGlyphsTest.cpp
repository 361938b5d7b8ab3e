/*
 * Checks that the fonts behind symbols and text are really installed and used. Symbol names go
 * through the table to a code point, then to a string, and finally to a glyph in the raw font.
 * Text styles are compared with their metrics in family, pixel size and weight.
 */
#include "app/views/design/text/TextStyles.h"
#include "platform/symbols/qt/SymbolFont.h"
#include "platform/symbols/qt/SymbolGlyphs.h"

#include <QFontInfo>
#include <QRawFont>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(SymbolGlyphs, EveryNameInTheTableHasAGlyphInTheSymbolFont) {
    const QFont font = symbolFont(24);
    // Qt silently substitutes another family when one is missing, so without this stop the glyph
    // checks would run against the wrong font.
    ASSERT_EQ(QFontInfo(font).family(), QStringLiteral("Material Icons"))
        << "install fonts-material-design-icons-iconfont (scripts/setup-deps)";
    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_TRUE(raw.isValid());
    for (const auto& row : symbolGlyphs()) {
        SCOPED_TRACE(std::string(row.symbolName));
        EXPECT_TRUE(raw.supportsCharacter(uint(row.codepoint)));
        const QString text = symbolText(row.symbolName);
        ASSERT_EQ(text.size(), 1);
        // Glyph index 0 is the font's missing glyph. value(0) also gives 0 for an empty list, so a
        // failed lookup is caught as well.
        EXPECT_NE(raw.glyphIndexesForString(text).value(0), 0u);
    }
}

TEST(SymbolGlyphs, LooksNamesUpExactly) {
    EXPECT_EQ(glyphForSymbol("questionmark.circle"), char32_t(0xe8fd));
    EXPECT_EQ(glyphForSymbol("checkmark.circle.fill"), char32_t(0xe86c));
    EXPECT_EQ(glyphForSymbol("1.circle"), char32_t(0xe400));
    // The shorter name is in the table, but a longer name built on it does not fall back to it.
    EXPECT_FALSE(glyphForSymbol("questionmark.circle.fill"));
    EXPECT_FALSE(glyphForSymbol("Trash"));
    EXPECT_FALSE(glyphForSymbol(""));
    EXPECT_TRUE(symbolText("no.such.symbol").isEmpty());
}

TEST(TextStyles, AreSetInPixelsInThePinnedFamily) {
    ASSERT_EQ(QFontInfo(textFont(TextStyle::body)).family(), QString::fromUtf8(interfaceFontFamily))
        << "install fonts-dejavu-core (scripts/setup-deps)";
    for (const auto style : {TextStyle::largeTitle, TextStyle::title, TextStyle::title2, TextStyle::title3, TextStyle::headline,
                             TextStyle::body, TextStyle::callout, TextStyle::subheadline, TextStyle::footnote,
                             TextStyle::caption, TextStyle::caption2}) {
        const QFont font = textFont(style);
        EXPECT_EQ(font.pixelSize(), textStyleMetrics(style).pixelSize);
        // QFont reports a point size of -1 when its size was set in pixels.
        EXPECT_EQ(font.pointSize(), -1);
        EXPECT_EQ(font.family(), QString::fromUtf8(interfaceFontFamily));
    }
    EXPECT_EQ(textFont(TextStyle::headline).weight(), QFont::Bold);
    EXPECT_EQ(textFont(TextStyle::caption, QFont::Medium).weight(), QFont::Medium);
    // Pixel sizes are whole numbers: 13.52 has to round to 14, where cutting off the fraction
    // would give 13.
    EXPECT_EQ(systemFont(13.52, QFont::Bold).pixelSize(), 14);
}

}  // namespace
}  // namespace corvanta
