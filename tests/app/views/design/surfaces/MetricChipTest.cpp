/*
 * Checks how a MetricChip shortens its text and leaves the pointer to itself, and how a CVCard
 * insets its content. Sizes are set by hand and the results read back directly.
 */
#include "app/views/design/surfaces/CVCard.h"
#include "app/views/design/surfaces/MetricChip.h"
#include "tests/app/kit/UiDump.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(MetricChip, ALongTextStaysOnOneLineAndIsTruncated) {
    MetricChip chip("A team identifier far too long for its chip", "person.2.badge.gearshape");
    const QSize full = chip.sizeHint();
    chip.resize(full);
    EXPECT_EQ(chip.shownText(), chip.text());
    // Narrowing the chip changes the shown text, which then ends in an ellipsis (U+2026), while
    // text() and the dump keep the full string.
    chip.resize(120, full.height());
    EXPECT_TRUE(chip.shownText().endsWith(QChar(0x2026)));
    EXPECT_LT(chip.shownText().size(), chip.text().size());
    EXPECT_EQ(chip.minimumSizeHint().height(), full.height());
    EXPECT_LT(chip.minimumSizeHint().width(), 120);
    EXPECT_EQ(uiDump(chip).toStdString(),
              "corvanta::MetricChip \"A team identifier far too long for its chip\" symbol=person.2.badge.gearshape\n");
}

TEST(MetricChip, ATooltipCoversTheWholeChip) {
    MetricChip chip("12 matches", "doc.text.magnifyingglass");
    chip.setToolTip("The number of related files found.");
    EXPECT_EQ(chip.childAt(chip.width() / 2, chip.height() / 2), nullptr);  // nothing inside takes the pointer
}

TEST(CVCard, PadsItsContentOnEverySide) {
    auto* content = new QLabel("Inside");
    CVCard card(20, 12, Material::regular, content);
    card.resize(300, 120);
    card.show();
    // The padding of 20 is taken off both sides: 300 - 40 = 260 wide and 120 - 40 = 80 high.
    EXPECT_EQ(content->geometry(), QRect(20, 20, 260, 80));
    EXPECT_EQ(card.content(), content);
}

}  // namespace
}  // namespace corvanta
