#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QTimer>

#include <chrono>

namespace corvanta {

// Handles the application's events until `condition` holds, or `timeout` has passed; whether it
// holds. The thread sleeps while no event is due: the condition is asked again each time the loop
// has handled what came and is about to wait (a timed processEvents poll would not sleep, as Qt
// drops WaitForMoreEvents when given a time, and would burn a processor beside the work it waits
// for). Main thread only.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout) {
    if (condition()) return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    bool met = false;
    const auto connection = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                             &loop, [&] {
                                                 if (met || !condition()) return;
                                                 met = true;
                                                 loop.quit();
                                             });
    deadline.start(timeout);
    loop.exec();
    QObject::disconnect(connection);
    return met || condition();
}

// Once the frames are painted and sent, waits until the display server has put them on the screen:
// the server answers where the pointer is only after carrying out every earlier request, the
// frames' images among them. A wait that ended as the last frame left the process would spare a
// window that draws one frame its server's work, which a window drawing several waits for between
// them. Offscreen, nothing is waited for.
inline void waitForTheScreen() { (void)QCursor::pos(); }

}  // namespace corvanta
