/*
 * Adds invisible Unicode direction characters to a sentence before it is drawn. embeddedRanges
 * finds where the names lie; laidOutSentence then copies the sentence once, putting a mark at the
 * start of each paragraph and an isolate around each range. The tooltip and label functions pass
 * that result on, and the label ones also store the untouched sentence, since the drawn text may
 * hold characters the caller never wrote. The layout direction is read at each call, so a text
 * already set does not follow a later change.
 */
#include "app/views/design/text/SentenceText.h"

#include "app/views/design/text/ElidingLabel.h"
#include "app/views/design/text/PlainText.h"

#include <QGuiApplication>
#include <QLabel>

#include <algorithm>
#include <utility>
#include <vector>

namespace corvanta {
namespace {

constexpr char16_t leftToRightMark = 0x200E;
constexpr char16_t rightToLeftMark = 0x200F;
constexpr char16_t firstStrongIsolate = 0x2068;
constexpr char16_t popDirectionalIsolate = 0x2069;

// Works on whole code points, because a letter outside the basic plane takes two QChars and
// neither half alone has the letter's direction. Arabic digits have a class of their own and do
// not count.
bool holdsRightToLeft(const QString& text) {
    const auto codePoints = text.toUcs4();
    return std::any_of(codePoints.begin(), codePoints.end(), [](char32_t c) {
        const auto direction = QChar::direction(c);
        return direction == QChar::DirR || direction == QChar::DirAL;
    });
}

// Where the embedded values lie in the sentence, the longest first so that a name inside its own
// path goes with the path; sorted by position, none overlapping.
std::vector<std::pair<qsizetype, qsizetype>> embeddedRanges(const QString& sentence, QStringList embedded) {
    std::sort(embedded.begin(), embedded.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    std::vector<std::pair<qsizetype, qsizetype>> ranges;
    for (const QString& value : embedded) {
        // An empty string matches at every position and would fill the sentence with empty
        // isolates.
        if (value.isEmpty()) continue;
        for (qsizetype at = sentence.indexOf(value); at >= 0; at = sentence.indexOf(value, at + 1)) {
            const qsizetype end = at + value.size();
            // Ranges are half-open, so neighbours may touch. In "/tmp/a: a" with the values
            // "/tmp/a" and "a", the path takes 0 to 6, the "a" at 5 is dropped and the one at 8 is
            // kept. A value listed twice is dropped the same way.
            const bool overlaps = std::any_of(ranges.begin(), ranges.end(), [&](const auto& range) {
                return at < range.second && range.first < end;
            });
            if (!overlaps) ranges.emplace_back(at, end);
        }
    }
    // The ranges were found by length, but laidOutSentence copies forward only and needs them by
    // position.
    std::sort(ranges.begin(), ranges.end());
    return ranges;
}

}  // namespace

QString laidOutSentence(const QString& sentence, const QStringList& embedded) {
    const bool rightToLeftApplication = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    if (!rightToLeftApplication && !holdsRightToLeft(sentence)) return sentence;
    // Every paragraph takes its direction from its first strong character: the mark is that character.
    const QChar mark(rightToLeftApplication ? rightToLeftMark : leftToRightMark);
    QString shown = mark;
    // The index of the next character to copy, shared by all calls of copyUpTo; it never goes
    // back, so no character is lost or repeated.
    qsizetype copied = 0;
    const auto copyUpTo = [&](qsizetype end) {
        for (; copied < end; ++copied) {
            shown += sentence[copied];
            if (sentence[copied] == QLatin1Char('\n')) shown += mark;
        }
    };
    // For a range from 5 to 8, the text before 5 is copied, the isolate opens, characters 5 to 7
    // follow, and the isolate closes.
    for (const auto& [start, end] : embeddedRanges(sentence, embedded)) {
        copyUpTo(start);
        shown += QChar(firstStrongIsolate);
        copyUpTo(end);
        shown += QChar(popDirectionalIsolate);
    }
    copyUpTo(sentence.size());
    return shown;
}

QString laidOutSentence(const std::string& sentence, const std::vector<std::string>& embedded) {
    QStringList names;
    for (const std::string& name : embedded) names << QString::fromStdString(name);
    return laidOutSentence(QString::fromStdString(sentence), names);
}

QString sentenceToolTip(const std::string& sentence, const std::vector<std::string>& embedded) {
    return plainToolTip(laidOutSentence(sentence, embedded));
}

void setSentence(QLabel& label, const QString& sentence, const QStringList& embedded) {
    // A plain QLabel declares no such property, so Qt keeps it as a dynamic one.
    label.setProperty("sourceText", sentence);
    label.setText(laidOutSentence(sentence, embedded));
}

void setSentence(QLabel& label, const std::string& sentence, const std::vector<std::string>& embedded) {
    label.setProperty("sourceText", QString::fromStdString(sentence));
    label.setText(laidOutSentence(sentence, embedded));
}

void setSentence(ElidingLabel& label, const std::string& sentence, const std::vector<std::string>& embedded) {
    label.setProperty("sourceText", QString::fromStdString(sentence));
    label.setText(laidOutSentence(sentence, embedded));
}

}  // namespace corvanta
