/*
 * Checks that a Hebrew or Arabic name inside an English sentence leaves the rest of the sentence
 * in reading order. Sentences are taken from dialogs, result cards, the status bar and its
 * tooltip, then laid out again in a text document, where the helpers compare the x positions of
 * words, closing marks and glyphs. The sidebar test looks at the direction of whole strings
 * instead, and the Trash test hovers over the pixels where a name was drawn. Every test runs once
 * for each of the two names.
 */
#include "app/dialogs/CardText.h"
#include "app/dialogs/ConfirmationDialog.h"
#include "app/dialogs/ModelDialogFlows.h"
#include "app/dialogs/RemovalResultCard.h"
#include "app/dialogs/ResultCards.h"
#include "app/views/design/text/ElidingLabel.h"
#include "app/views/root/StatusBar.h"
#include "app/views/sidebar/SidebarListModel.h"
#include "app/views/trash/LeftoverRowDelegate.h"
#include "app/views/trash/LeftoversListView.h"
#include "app/views/trash/LeftoversView.h"
#include "testing/FindingsFixture.h"
#include "tests/app/kit/MainWindowGallery.h"
#include "tests/app/kit/TrashGallery.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

#include <QApplication>
#include <QGlyphRun>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

// Each name is right-to-left letters followed by a digit. Digits have no strong direction, so a
// number or mark beside such a name can be drawn into its run unless the name is isolated.
const std::string hebrew = "\u05DE\u05D7\u05E9\u05D1\u05D5\u05DF 2";                  // "calculator 2"
const std::string arabic = "\u0622\u0644\u0629 \u062D\u0627\u0633\u0628\u0629 3";  // "calculator 3"

bool isAsciiLetter(QChar c) { return c.isLetter() && c.unicode() < 0x80; }

// A text laid out on one line as a label lays out its text.
struct OneLine {
    OneLine(const QString& text, const QFont& font) {
        document.setDefaultFont(font);
        document.setPlainText(text);
        // Wide enough that the sentences stay on one line. The call to size() afterwards forces
        // the layout, without which there may be no line or glyph to measure.
        document.setTextWidth(100'000);
        document.size();
    }
    // Covers the first block only: a line break in the text starts another block that is not seen
    // here. The reference is good for as long as this object lives.
    const QTextLayout& layout() const { return *document.firstBlock().layout(); }
    // Where the glyphs of `length` characters from `from` are drawn.
    QRectF drawn(int from, int length) const {
        QRectF rect;
        for (const QGlyphRun& run : layout().glyphRuns(from, length)) rect |= run.boundingRect();
        return rect;
    }

    QTextDocument document;
};

// A label's text (a QLabel's or an ElidingLabel's) laid out as the label lays it out: the English words
// outside the names read left to right, and the sentence's closing mark ends the line at the right.
void expectReadsInTheApplicationsDirection(const QWidget& label) {
    SCOPED_TRACE(label.objectName().toStdString() + ": " + label.property("sourceText").toString().toStdString());
    // The text property is what is drawn, with marks around the names, while sourceText is the
    // sentence as it was written. The positions must come from the drawn one.
    const QString text = label.property("text").toString();
    const OneLine laidOut(text, label.font());
    const QTextLine line = laidOut.layout().lineAt(0);
    ASSERT_TRUE(line.isValid());
    qreal previous = -1;
    int isolated = 0;
    int words = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        // U+2068 opens a directional isolate and U+2069 closes it. Inside one the name may run
        // either way, so its letters are left out of the comparison.
        if (text[at] == QChar(0x2068)) ++isolated;
        if (text[at] == QChar(0x2069)) --isolated;
        // Only the first letter of each word is measured. In "will stay installed" that is w, s
        // and i, whose positions must rise from left to right.
        if (isolated > 0 || !isAsciiLetter(text[at]) || (at > 0 && isAsciiLetter(text[at - 1]))) continue;
        const qreal x = line.cursorToX(int(at));
        EXPECT_GT(x, previous) << text.mid(at, 12).toStdString();
        previous = x;
        ++words;
    }
    // Without this, a text with no words outside the names would pass with nothing compared.
    EXPECT_GT(words, 2);
    ASSERT_TRUE(text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('?')) || text.endsWith(QChar(0x2026)));
    const qsizetype stop = text.size() - 1;
    // No position may lie to the right of the closing mark, and the line's end must meet the
    // natural width within half a pixel. A sentence laid out from right to left would put both at
    // the left.
    for (qsizetype at = 0; at < stop; ++at) EXPECT_GE(line.cursorToX(int(stop)), line.cursorToX(int(at))) << at;
    EXPECT_NEAR(line.cursorToX(int(text.size())), line.naturalTextWidth(), 0.5);
}

// Everything before the name in `text` is drawn before it, and everything after it after it: the name's
// own order pulls none of the words, numbers or marks beside it into its run.
void expectTheNameKeepsItsPlace(const QString& text, const QFont& font, const std::string& name) {
    SCOPED_TRACE(text.toStdString());
    const QString whole = QString::fromStdString(name);
    const int at = int(text.indexOf(whole));
    ASSERT_GE(at, 0);
    const OneLine laidOut(text, font);
    const QRectF named = laidOut.drawn(at, int(whole.size()));
    int placed = 0;
    for (int each = 0; each < int(text.size()); ++each) {
        // Jumps over the name. With the eight characters of the Hebrew name starting at 32, the
        // index goes from 32 to 40. The bounds check that follows is for a text that ends with the
        // name.
        if (each == at) each += int(whole.size());
        if (each >= int(text.size())) break;
        if (text[each].isSpace() || text[each].category() == QChar::Other_Format) continue;
        const QRectF mark = laidOut.drawn(each, 1);
        if (each < at) {
            EXPECT_LE(mark.right(), named.left() + 0.5) << text.mid(each, 8).toStdString();
        } else {
            EXPECT_GE(mark.left(), named.right() - 0.5) << text.mid(each, 8).toStdString();
        }
        ++placed;
    }
    EXPECT_GT(placed, 10);
}

// Labels are picked by the sentence as written, so those without the name or without a sourceText
// are skipped. The count at the end makes a card that lost the name fail instead of passing
// unchecked.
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
    // The marks that keep the name in place belong to the drawn text only; the sentence kept by
    // the label must stay identical to the model's.
    EXPECT_EQ(message->property("sourceText").toString().toStdString(), mw.model->resetConfirmationMessage());
    // A sentence that begins with the name is the hard case: taking the direction from the first
    // strong letter would lay the whole line out from right to left.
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
    // The name appears twice in this sentence, once in quotation marks and once inside a path, so
    // quotation marks, slashes and a Latin file ending all sit beside it.
    removal.operations = {{"A", FileURL::fromPath(path), std::nullopt, false,
                           "The file \u201C" + name + ".plist\u201D couldn't be moved to the Trash because " + path +
                               " is locked.",
                           std::nullopt}};
    RemovalResultCard removalCard(RemovalCardText::content(removal, false), {});

    PutBackResult putBack;
    // Here one name follows the other with just a slash between them. Without isolation the two
    // and the slash would join into one right-to-left run.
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

// A bulk pass that a review of the application with the parameter's name ended: its name followed by
// "; 4 apps", where a name that runs right to left would pull the number and the mark into its own run.
TEST_P(RightToLeftNamesTest, TheStatusLineAndItsTooltipReadInTheApplicationsDirection) {
    const std::string& name = GetParam();
    std::vector<InstalledApplication> pass;
    for (const char* each : {"Alpha", "Beta", "Gamma", "Delta"}) pass.push_back(bundledApplication(mw.bench, each));
    const InstalledApplication named = bundledApplication(mw.bench, name);
    mw.bench.discovery->applications = pass;
    mw.bench.discovery->applications.push_back(named);
    mw.model->loadApplications();
    settle();
    // The pass holds the first four applications and leaves the named one out, so presenting that
    // one ends the pass with all four still in it. This is the 4 in the expected sentence.
    mw.model->startBulkReview({pass[0].url, pass[1].url, pass[2].url, pass[3].url});
    settle();
    mw.model->presentForReview(named.url, false);
    settle();
    const std::string expected = "Bulk uninstall ended to review " + name + "; 4 apps left in the pass were not removed.";
    ASSERT_EQ(mw.model->statusMessage(), expected);
    EXPECT_EQ(mw.model->statusLine().names, std::vector<std::string>{name});

    StatusBar bar(*mw.model, *mw.bridge);
    // Wide enough for the whole sentence. The later comparison of the shown text with the full one
    // guards this, because a shortened line could lose the name or the words after it.
    bar.resize(1400, StatusBar::height);
    bar.show();
    settle();
    const auto* message = bar.findChild<ElidingLabel*>("statusBar.message");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->property("sourceText").toString().toStdString(), expected);
    EXPECT_EQ(message->shownText(), message->text()) << "cut short";
    expectReadsInTheApplicationsDirection(*message);
    expectTheNameKeepsItsPlace(message->text(), message->font(), name);
    expectTheNameKeepsItsPlace(message->toolTip(), QToolTip::font(), name);
}

// A tooltip of several lines that begins with the name: the label takes its direction from its first
// line, and every line, the name's own too, reads in the application's direction.
TEST_P(RightToLeftNamesTest, TheSidebarTooltipAndDescriptionKeepTheApplicationsDirection) {
    const std::string& name = GetParam();
    SidebarListModel sidebar;
    sidebar.setContents(false, {fixtureApplication(name, "/Applications/" + name + ".app", "com.example.calculator")});
    const QModelIndex row = sidebar.index(sidebar.rowCount() - 1);
    for (const int role : {int(Qt::ToolTipRole), int(Qt::AccessibleDescriptionRole)}) {
        const QString shown = sidebar.data(row, role).toString();
        SCOPED_TRACE(shown.toStdString());
        // isRightToLeft() goes by the first strongly directional character, so a text opening with
        // a bare Hebrew or Arabic name would be reported as right to left.
        EXPECT_FALSE(shown.isRightToLeft());
        const QStringList lines = shown.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 3);
        for (const QString& line : lines) EXPECT_FALSE(line.isRightToLeft()) << line.toStdString();
    }
}

// The Trash manager made narrow: each cut name, hovered where its letters are drawn, shows itself whole,
// the right-to-left one as the English one below it.
TEST_P(RightToLeftNamesTest, ACutTrashNameHoveredWhereItIsDrawnShowsItselfWhole) {
    std::vector<LeftoverRow> rows = twelveTrashRows(mw.bench.trashFolder(), mw.bench.executor->now());
    std::string longName;
    // Fourteen repeats make the name too long for its line: the Hebrew one has 14 times 9 plus 8,
    // or 134 characters. The Latin ending puts both directions into one name.
    for (int word = 0; word < 14; ++word) longName += GetParam() + " ";
    rows[0].name = longName + "2023.pdf";
    rows[1].name = "Quarterly report of the whole year, with every appendix, table and note of the board, final 2023.pdf";
    for (LeftoverRow& row : rows) row.sizeBytes.reset();  // nothing but the name on its line
    AppModelTestAccess::set(mw.model->leftovers, LeftoversScanState::scanned({rows}));
    LeftoversView view(*mw.model, *mw.bridge);
    view.resize(1100, 620);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    settle();
    view.resize(560, 620);
    settle();
    auto& list = view.list();
    const auto arranged = view.arranged();
    for (const std::string& name : {rows[0].name.str(), rows[1].name.str()}) {
        SCOPED_TRACE(name);
        const int row = int(std::find_if(arranged.begin(), arranged.end(),
                                         [&](const LeftoverRow& each) { return each.name == name; }) -
                            arranged.begin());
        ASSERT_LT(row, int(arranged.size()));
        // A row outside the viewport would leave nothing to grab, so it is scrolled into view
        // before its rectangle is read.
        list.scrollTo(list.model()->index(row, 0));
        const QRect rect = list.visualRect(list.model()->index(row, 0));
        const QRect pill = LeftoverRowDelegate::triagePillRect(rect, list.listModel(), row);
        // The name's line, above the pill's, right of the kind icon: where its letters are drawn.
        const QRect line(pill.left(), rect.top(), list.viewport()->width() - pill.left(), pill.top() - rect.top());
        const QImage drawn = list.viewport()->grab(line).toImage();
        // The corner pixel gives the background. A pixel counts as ink when its lightness differs
        // by at least 96 of 255 either way, so dark text on light and light text on dark are both
        // found.
        const int background = drawn.pixelColor(drawn.width() - 1, 0).lightness();
        QRect inked;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                if (std::abs(drawn.pixelColor(x, y).lightness() - background) >= 96) inked |= QRect(x, y, 1, 1);
            }
        }
        ASSERT_FALSE(inked.isEmpty()) << "no name drawn";
        EXPECT_GT(inked.width(), line.width() * 3 / 4) << "not cut short";
        // The three points come from the ink itself, since a right-to-left name need not start at
        // the left. Ink from x 40 to 439 is 400 wide and gives 140, 239 and 339.
        for (const int x : {inked.left() + inked.width() / 4, inked.center().x(), inked.right() - inked.width() / 4}) {
            const QPoint at = line.topLeft() + QPoint(x, inked.center().y());
            QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
            QApplication::sendEvent(list.viewport(), &help);
            QTextDocument shown;
            shown.setHtml(QToolTip::text());
            EXPECT_EQ(shown.toPlainText().toStdString(), name) << "at " << x;
        }
    }
}

// Index 0 is called Hebrew and anything else Arabic, so a third name would need its own label
// here: test names within a suite must be unique.
INSTANTIATE_TEST_SUITE_P(HebrewAndArabic, RightToLeftNamesTest, ::testing::Values(hebrew, arabic),
                         [](const auto& info) { return info.index == 0 ? "Hebrew" : "Arabic"; });

}  // namespace
}  // namespace corvanta
