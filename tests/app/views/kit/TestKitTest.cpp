/*
 * Tests the tools that other view tests rely on: the text dump of a widget tree, and rendering a
 * page in light and dark. If these were wrong, the tests built on them could pass or fail for no
 * good reason.
 */
#include "app/views/design/tokens/CVColors.h"
#include "testing/TemporaryFolder.h"
#include "tests/app/kit/Gallery.h"
#include "tests/app/kit/Rendering.h"
#include "tests/app/kit/UiDump.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

// The root is never shown, so isVisible() would be false for each child; the dump has to leave out
// just what was explicitly hidden. Quotes and line breaks are escaped, which keeps one widget on
// one line.
TEST(UiDump, PrintsTheVisibleTreeWithNamesTextsTooltipsAndDisabledFlags) {
    QWidget root;
    root.setObjectName("sheet");
    auto* layout = new QVBoxLayout(&root);
    auto* title = new QLabel("Say \"hi\"\nthen go");
    layout->addWidget(title);
    auto* button = new QPushButton("Done");
    button->setObjectName("sheet.done");
    button->setToolTip("Close this window.");
    button->setEnabled(false);
    layout->addWidget(button);
    auto* hidden = new QLineEdit("secret");
    hidden->hide();
    layout->addWidget(hidden);
    EXPECT_EQ(uiDump(root).toStdString(),
              "QWidget #sheet\n"
              "  QLabel \"Say \\\"hi\\\"\\nthen go\"\n"
              "  QPushButton #sheet.done \"Done\" tooltip=\"Close this window.\" disabled\n");
}

TEST(Rendering, TheGalleryRendersInBothAppearancesAndWritesPngs) {
    const QImage light = renderInAppearance(Appearance::light, buildGallery, enterGalleryStates);
    const QImage dark = renderInAppearance(Appearance::dark, buildGallery, enterGalleryStates);
    ASSERT_FALSE(light.isNull());
    ASSERT_EQ(light.size(), dark.size());
    // A pixel near the corner shows the page background, which proves that each image used its own
    // appearance's colours.
    EXPECT_EQ(light.pixelColor(2, 2), CV::canvas().light);
    EXPECT_EQ(dark.pixelColor(2, 2), CV::canvas().dark);

    const TemporaryFolder folder;
    EXPECT_TRUE(writePng(light, folder.path() + "/light.png"));
    // Writing into a folder that does not exist must report failure and not create the folder.
    EXPECT_FALSE(writePng(light, folder.path() + "/missing/light.png"));
    EXPECT_GT(std::filesystem::file_size(folder.path() + "/light.png"), 1000u);
}

}  // namespace
}  // namespace corvanta
