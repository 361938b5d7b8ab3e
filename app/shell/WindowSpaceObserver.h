#pragma once

#include <QObject>

#include <memory>

#include "app/shell/WindowSpaceRepair.h"

namespace corvanta {

// Feeds the application's window and activation events to a WindowSpaceRepair.
class WindowSpaceObserver : public QObject {
    Q_OBJECT
public:
    // `windowServer` and `logger` outlive this object.
    WindowSpaceObserver(const WindowServer& windowServer, Logger& logger);

    // Starts observing; later calls do nothing.
    void start();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowSpaceRepair repair_;
    bool started_ = false;
};

}  // namespace corvanta
