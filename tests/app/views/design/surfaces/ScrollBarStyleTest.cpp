#include "app/views/design/surfaces/ScrollBarStyle.h"

#include <QApplication>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <memory>

namespace corvanta {
namespace {

// The overflow buttons' icons are read when first drawn, and are then the style's own.
TEST(ScrollBarStyle, OverflowIconsDrawAsTheStylesOwn) {
    const ScrollBarStyle style("Fusion");
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    for (const auto which : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
                             QStyle::SP_DialogOkButton}) {
        const QIcon icon = style.standardIcon(which);
        const QIcon own = fusion->standardIcon(which);
        ASSERT_FALSE(own.isNull());
        EXPECT_FALSE(icon.isNull());
        EXPECT_EQ(icon.availableSizes(), own.availableSizes());
        EXPECT_EQ(icon.pixmap(16).toImage(), own.pixmap(16).toImage()) << which;
        EXPECT_EQ(QIcon(icon).pixmap(32, QIcon::Disabled).toImage(), own.pixmap(32, QIcon::Disabled).toImage()) << which;
    }
    // Drawn after its style has gone, it is the application style's.
    auto replaced = std::make_unique<ScrollBarStyle>("Fusion");
    const QIcon orphan = replaced->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    replaced.reset();
    const QIcon current = QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    ASSERT_FALSE(current.pixmap(16).isNull());
    EXPECT_EQ(orphan.pixmap(16).toImage(), current.pixmap(16).toImage());
}

}  // namespace
}  // namespace corvanta
