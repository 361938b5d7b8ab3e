#pragma once

#include <QObject>

#include <functional>

namespace corvanta {

// Runs `work` each time the application becomes active, for as long as `context` lives; views use
// it to read system state again after the user comes back from the system's settings.
void whenApplicationBecomesActive(QObject* context, std::function<void()> work);

}  // namespace corvanta
