/*
 * Merges a burst of model announcements into one queued signal, using a flag that stays set while
 * a call is waiting.
 */
#include "app/bridge/ModelChangeBridge.h"

#include <QMetaObject>

namespace corvanta {

ModelChangeBridge::ModelChangeBridge(AppModel& model, QObject* parent)
    : QObject(parent), subscription_(model.observeWillChange([this] { modelWillChange(); })) {}

void ModelChangeBridge::modelWillChange() {
    if (signalPending_) return;
    signalPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so a change made by a connected slot schedules another
            // signal.
            signalPending_ = false;
            emit changed();
        },
        Qt::QueuedConnection);
}

}  // namespace corvanta
