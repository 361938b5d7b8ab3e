/*
 * Checks the small building blocks of settings rows from two sides. The first test compares a text
 * dump of one row holding each part, which pins class names, nesting, texts and symbol names. The
 * others read live font, palette and geometry values that the dump does not show.
 */
#include "app/dialogs/settings/SettingsRowParts.h"
#include "app/views/design/tokens/CVColors.h"
#include "tests/app/kit/UiDump.h"

#include <QFontInfo>
#include <QHBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(SettingsRowParts, ShowTheirTextsVerbatimWithTheirSymbols) {
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->addWidget(new SettingsRowIcon("lock.shield"));
    layout->addWidget(new SettingsSectionLabel("SETUP"));
    layout->addWidget(new SettingsLinkLabel("Open in System Settings"));
    layout->addWidget(new SettingsOnBadge);
    // The dump nests children by indentation, so this also fixes that the link holds its text
    // before its chevron, while the badge holds its symbol before its word.
    EXPECT_EQ(uiDump(row).toStdString(),
              "QWidget\n"
              "  corvanta::SettingsRowIcon symbol=lock.shield\n"
              "  corvanta::SettingsSectionLabel \"SETUP\"\n"
              "  corvanta::SettingsLinkLabel \"Open in System Settings\"\n"
              "    corvanta::TintedLabel \"Open in System Settings\"\n"
              "    corvanta::SymbolLabel symbol=chevron.right\n"
              "  corvanta::SettingsOnBadge\n"
              "    corvanta::SymbolLabel symbol=checkmark.circle.fill\n"
              "    corvanta::TintedLabel \"On\"\n");
}

TEST(SettingsRowParts, TheLinkChevronSitsRightOfItsTextCentredAndSmaller) {
    SettingsLinkLabel link("Open in System Settings");
    link.show();
    // Positions are only meaningful once the layout has run, so the window has to be on screen
    // before geometry is read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&link));
    const auto labels = link.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    // The chevron is recognised by its symbolName property, so the test does not depend on the
    // order in which findChildren returns the two labels.
    const QLabel* text = labels[0]->property("symbolName").isValid() ? labels[1] : labels[0];
    const QLabel* chevron = text == labels[0] ? labels[1] : labels[0];
    // QRect::right() is left + width - 1, hence the extra 1: a text at 0 that is 100 wide has
    // right 99, and a chevron at 102 gives 102 - 99 - 1 = 2 empty pixels.
    EXPECT_EQ(chevron->geometry().left() - text->geometry().right() - 1, 2);
    // Integer centres round, so labels of odd and even height may differ by one pixel.
    EXPECT_LE(std::abs(chevron->geometry().center().y() - text->geometry().center().y()), 1);
    EXPECT_EQ(text->font().pixelSize(), 12);
    EXPECT_EQ(text->font().weight(), QFont::Medium);
    EXPECT_EQ(text->palette().color(QPalette::WindowText), CV::linkWord().light);
    EXPECT_LT(chevron->font().pixelSize(), text->font().pixelSize());
}

TEST(SettingsRowParts, RowIconsKeepATwentyPixelColumnWhateverTheSymbol) {
    for (const char* name : {"contextualmenu.and.cursorarrow", "eye", "calendar.badge.clock", "hammer"}) {
        SettingsRowIcon icon(name);
        icon.adjustSize();
        EXPECT_EQ(icon.width(), 20) << name;
        EXPECT_EQ(icon.alignment(), Qt::AlignCenter);
        EXPECT_EQ(icon.palette().color(QPalette::WindowText), CV::accent());
    }
}

TEST(SettingsRowParts, SectionLabelIsSmallSemiboldAndTracked) {
    const SettingsSectionLabel label("WATCHING");
    EXPECT_EQ(label.font().pixelSize(), 11);
    EXPECT_EQ(label.font().weight(), QFont::DemiBold);
    // 0.6 * 64 is 38.4, so 38/64 = 0.59375 is what comes back, within the allowed 1/64 of 0.6.
    EXPECT_NEAR(label.font().letterSpacing(), 0.6, 1.0 / 64);  // kept in 1/64 pixel steps
    EXPECT_EQ(label.font().letterSpacingType(), QFont::AbsoluteSpacing);
}

}  // namespace
}  // namespace corvanta
