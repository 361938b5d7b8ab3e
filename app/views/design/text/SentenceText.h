#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class QLabel;

namespace corvanta {

class ElidingLabel;

// A sentence as the views lay it out: in the application's direction whatever character it begins
// with, and each name or path of `embedded` that it holds kept as one isolated run, so that a
// right-to-left name neither turns the sentence around nor pulls the words and numbers beside it into
// its own order. Only the drawn text changes: a sentence with nothing right to left in it, in a
// left-to-right application, comes back as it is.
QString laidOutSentence(const QString& sentence, const QStringList& embedded);
QString laidOutSentence(const std::string& sentence, const std::vector<std::string>& embedded);

// The tooltip of a sentence that holds `embedded`: laid out as above, shown as plain text whatever
// the names hold.
QString sentenceToolTip(const std::string& sentence, const std::vector<std::string>& embedded);

// Shows `sentence` in `label` laid out as above; the sentence as written stays readable as the
// label's sourceText property.
void setSentence(QLabel& label, const QString& sentence, const QStringList& embedded);
void setSentence(QLabel& label, const std::string& sentence, const std::vector<std::string>& embedded);
void setSentence(ElidingLabel& label, const std::string& sentence, const std::vector<std::string>& embedded);

}  // namespace corvanta
