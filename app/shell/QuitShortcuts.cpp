#include "app/shell/QuitShortcuts.h"

namespace corvanta {

QList<QKeySequence> quitShortcuts(const QList<QKeySequence>& standard) {
    QList<QKeySequence> keys = standard;
    // One key twice would make the command's shortcut ambiguous, and then it would not fire at all.
    const QKeySequence controlQ(Qt::CTRL | Qt::Key_Q);
    if (!keys.contains(controlQ)) keys.append(controlQ);
    return keys;
}

}  // namespace corvanta
