/*
 * Checks how laidOutSentence keeps right-to-left names from disturbing the order of the sentence
 * around them. The expected strings spell out the invisible marks: one at the start of a line for
 * the application's direction, and a pair around each embedded name.
 */
#include "app/views/design/text/SentenceText.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

// The first two marks set a direction. The third opens a run that takes its direction from its own
// first strong character, and the fourth closes it.
const QString lrm(QChar(0x200E));
const QString rlm(QChar(0x200F));
const QString fsi(QChar(0x2068));
const QString pdi(QChar(0x2069));
const QString hebrew = QString::fromUtf8("\u05DE\u05D7\u05E9\u05D1\u05D5\u05DF");

TEST(SentenceTextTest, NamesAreIsolatedAndTheSentenceTakesTheApplicationsDirection) {
    const struct {
        const char* what;
        QString sentence;
        QStringList embedded;
        QString shown;
    } cases[] = {
        {"nothing right to left: as written", "Canvas will stay installed.", {"Canvas"}, "Canvas will stay installed."},
        {"a name at the start and again", hebrew + " will stay so " + hebrew + " opens.", {hebrew},
         lrm + fsi + hebrew + pdi + " will stay so " + fsi + hebrew + pdi + " opens."},
        {"a name inside its path goes with the path", "Put '" + hebrew + "' back to /Users/" + hebrew + ".",
         {hebrew, "/Users/" + hebrew, ""},
         lrm + "Put '" + fsi + hebrew + pdi + "' back to " + fsi + "/Users/" + hebrew + pdi + "."},
        {"every line", hebrew + "\n" + hebrew + ".", {}, lrm + hebrew + "\n" + lrm + hebrew + "."},
    };
    // In the path case the second name gets no pair of its own inside the path's, and the empty
    // entry adds nothing.
    for (const auto& each : cases) EXPECT_EQ(laidOutSentence(each.sentence, each.embedded), each.shown) << each.what;

    // The direction is global to the process, so it is set back for the tests that follow.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(laidOutSentence(QStringLiteral("Done."), QStringList{}), rlm + "Done.");
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

}  // namespace
}  // namespace corvanta
