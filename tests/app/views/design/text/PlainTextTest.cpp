/*
 * Checks that text passed to plainToolTip reaches the reader unchanged, whether or not it looks
 * like markup. Each markup-like sample is converted and then put through Qt's own choice between
 * plain and rich text, so the comparison is with the displayed text.
 */
#include "app/views/design/text/PlainText.h"

#include <QTextDocument>
#include <gtest/gtest.h>

namespace corvanta {
namespace {

// What a tooltip shows: Qt's own rule for telling markup from plain text, then the document's text.
QString shownToolTip(const QString& tip) {
    if (!Qt::mightBeRichText(tip)) return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

TEST(PlainTextTest, ToolTipsShowMarkupLikeTextVerbatimAndLeaveOtherTextAlone) {
    for (const QString& text : {QStringLiteral("<font color=\"red\" size=\"6\">RED</font> Timer"),
                               QStringLiteral("com.example.<b>evil</b>"),
                               QStringLiteral("<img src=\"file:///etc/x.png\"> Viewer"),
                               QStringLiteral("A & B <i>  spaced</i>")}) {
        const QString tip = plainToolTip(text);
        // The last sample holds two spaces in a row, which HTML would collapse by default, so
        // escaping the brackets alone does not pass.
        EXPECT_EQ(shownToolTip(tip), text) << text.toStdString();
        EXPECT_FALSE(tip.contains(QStringLiteral("<b>")) || tip.contains(QStringLiteral("<img")));
    }
    // A lone angle bracket must not cause escaping: in a tip that Qt takes as plain, an entity
    // would be displayed literally.
    for (const QString& text : {QStringLiteral("Canvas Studio"), QStringLiteral("/Applications/A < B.app")})
        EXPECT_EQ(plainToolTip(text), text);
}

}  // namespace
}  // namespace corvanta
