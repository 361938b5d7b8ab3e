#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace corvanta {

// Serves the event loop until `done` holds or the deadline passes; true when it held.
template <typename Condition>
bool serveUntil(Condition done, int deadlineMilliseconds = 10000) {
    const QDeadlineTimer deadline(deadlineMilliseconds);
    while (!deadline.hasExpired()) {
        if (done()) return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

}  // namespace corvanta
