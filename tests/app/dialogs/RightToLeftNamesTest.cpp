#include "app/dialogs/CardText.h"
#include "app/dialogs/ConfirmationDialog.h"
#include "app/dialogs/ModelDialogFlows.h"
#include "app/dialogs/RemovalResultCard.h"
#include "app/dialogs/ResultCards.h"
#include "testing/FindingsFixture.h"
#include "tests/app/kit/MainWindowGallery.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

#include <QApplication>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

const std::string hebrew = "\u05DE\u05D7\u05E9\u05D1\u05D5\u05DF 2";                  // "calculator 2"
const std::string arabic = "\u0622\u0644\u0629 \u062D\u0627\u0633\u0628\u0629 3";  // "calculator 3"

bool isAsciiLetter(QChar c) { return c.isLetter() && c.unicode() < 0x80; }

// The label's text laid out on one line as the label lays out its text: the English words outside the
// names read left to right, and the sentence's closing mark ends the line at the right.
void expectReadsInTheApplicationsDirection(const QLabel& label) {
    SCOPED_TRACE(label.objectName().toStdString() + ": " + label.property("sourceText").toString().toStdString());
    const QString text = label.text();
    QTextDocument document;
    document.setDefaultFont(label.font());
    document.setPlainText(text);
    document.setTextWidth(100'000);
    document.size();
    const QTextLine line = document.firstBlock().layout()->lineAt(0);
    ASSERT_TRUE(line.isValid());
    qreal previous = -1;
    int isolated = 0;
    int words = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] == QChar(0x2068)) ++isolated;
        if (text[at] == QChar(0x2069)) --isolated;
        if (isolated > 0 || !isAsciiLetter(text[at]) || (at > 0 && isAsciiLetter(text[at - 1]))) continue;
        const qreal x = line.cursorToX(int(at));
        EXPECT_GT(x, previous) << text.mid(at, 12).toStdString();
        previous = x;
        ++words;
    }
    EXPECT_GT(words, 2);
    ASSERT_TRUE(text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('?')));
    const qsizetype stop = text.size() - 1;
    for (qsizetype at = 0; at < stop; ++at) EXPECT_GE(line.cursorToX(int(stop)), line.cursorToX(int(at))) << at;
    EXPECT_NEAR(line.cursorToX(int(text.size())), line.naturalTextWidth(), 0.5);
}

void expectEveryLabelReads(const QWidget& card, const std::string& name) {
    int withName = 0;
    for (const QLabel* label : card.findChildren<QLabel*>()) {
        const QString source = label->property("sourceText").toString();
        if (!source.contains(QString::fromStdString(name))) continue;
        ++withName;
        expectReadsInTheApplicationsDirection(*label);
    }
    EXPECT_GT(withName, 0);
}

class RightToLeftNamesTest : public ::testing::TestWithParam<std::string> {
protected:
    void settle() {
        mw.bench.executor->runUntilIdle();
        QApplication::processEvents();
    }

    // An analysis of an application with the parameter's name, its findings all selected.
    void analyse() {
        AnalysisSnapshot snapshot = testing::detailFixtureSnapshot(false);
        snapshot.identity.name = GetParam();
        AppModelTestAccess::set(mw.model->snapshot, snapshot);
        settle();
    }

    std::unique_ptr<ConfirmationDialog> dialog(ConfirmationKind kind) {
        auto shown = std::make_unique<ConfirmationDialog>(kind, *mw.model, *mw.bridge, modelDialogFlows(*mw.model));
        shown->resize(900, 700);
        shown->show();
        settle();
        return shown;
    }

    MainWindowBench mw;
};

TEST_P(RightToLeftNamesTest, TheResetConfirmationReadsInTheApplicationsDirection) {
    analyse();
    mw.model->requestResetToDefaults();
    ASSERT_TRUE(mw.model->pendingResetConfirmation());
    auto shown = dialog(ConfirmationKind::reset);
    // The model's text is the sentence as written; only what is drawn changes.
    const auto* message = shown->findChild<QLabel*>("dialog.reset.message");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->property("sourceText").toString().toStdString(), mw.model->resetConfirmationMessage());
    EXPECT_TRUE(mw.model->resetConfirmationMessage().starts_with(GetParam() + " will stay installed."));
    expectEveryLabelReads(*shown, GetParam());
}

TEST_P(RightToLeftNamesTest, TheMoveToTrashConfirmationReadsInTheApplicationsDirection) {
    analyse();
    AppModelTestAccess::set(mw.model->selectedFindingIDs,
                            std::set<std::string>{mw.model->snapshot()->findings.at(1).id,
                                                  mw.model->snapshot()->findings.at(2).id});
    mw.model->requestTrashConfirmation();
    ASSERT_TRUE(mw.model->pendingTrashConfirmation());
    auto shown = dialog(ConfirmationKind::trash);
    const auto* message = shown->findChild<QLabel*>("dialog.trash.message");
    ASSERT_NE(message, nullptr);
    expectReadsInTheApplicationsDirection(*message);
}

TEST_P(RightToLeftNamesTest, ResultAndOfferCardsReadInTheApplicationsDirection) {
    const std::string& name = GetParam();
    const std::string path = "/Users/me/Library/Preferences/" + name + ".plist";
    RemovalOutcome removal;
    removal.operations = {{"A", FileURL::fromPath(path), std::nullopt, false,
                           "The file \u201C" + name + ".plist\u201D couldn't be moved to the Trash because " + path +
                               " is locked.",
                           std::nullopt}};
    RemovalResultCard removalCard(RemovalCardText::content(removal, false), {});

    PutBackResult putBack;
    putBack.outcomes = {{name, RestoreOutcome::restored("/Users/me/" + name + "/" + name, RestoreStrategy::rename, name)}};
    SummaryResultCard putBackCard(SummaryCardText::putBack(putBack), {});

    SentinelOffer offer;
    offer.appName = name;
    OfferCard sentinelCard(OfferCardText::sentinel(offer), {});

    for (QWidget* card : {static_cast<QWidget*>(&removalCard), static_cast<QWidget*>(&putBackCard),
                          static_cast<QWidget*>(&sentinelCard)}) {
        SCOPED_TRACE(card->objectName().toStdString());
        expectEveryLabelReads(*card, name);
    }
}

INSTANTIATE_TEST_SUITE_P(HebrewAndArabic, RightToLeftNamesTest, ::testing::Values(hebrew, arabic),
                         [](const auto& info) { return info.index == 0 ? "Hebrew" : "Arabic"; });

}  // namespace
}  // namespace corvanta
