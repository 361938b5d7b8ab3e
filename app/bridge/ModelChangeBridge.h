#pragma once

#include <QObject>

#include "app/model/AppModel.h"

namespace corvanta {

// Turns the model's "will change" announcements into one Qt `changed()` signal per turn of the
// event loop, sent after the changes, so each view re-reads the model once. Lives on the main thread.
class ModelChangeBridge final : public QObject {
    Q_OBJECT

public:
    explicit ModelChangeBridge(AppModel& model, QObject* parent = nullptr);

signals:
    void changed();

private:
    void modelWillChange();

    Subscription subscription_;
    bool signalPending_ = false;
};

}  // namespace corvanta
