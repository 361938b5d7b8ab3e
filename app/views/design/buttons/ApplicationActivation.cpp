/*
 * Connects a callback to Qt's application state signal with the context as receiver, so Qt drops
 * the connection when the context is destroyed.
 */
#include "app/views/design/buttons/ApplicationActivation.h"

#include <QGuiApplication>

namespace corvanta {

void whenApplicationBecomesActive(QObject* context, std::function<void()> work) {
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, context,
                     [work = std::move(work)](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive) work();
                     });
}

}  // namespace corvanta
