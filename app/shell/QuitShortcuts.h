#pragma once

#include <QKeySequence>
#include <QList>

namespace corvanta {

// The keys of the Quit command: the key scheme's standard ones, and Control+Q whatever the scheme
// (the Windows scheme, which a platform theme without a key scheme falls back to, has no Quit key).
QList<QKeySequence> quitShortcuts(const QList<QKeySequence>& standard = QKeySequence::keyBindings(QKeySequence::Quit));

}  // namespace corvanta
