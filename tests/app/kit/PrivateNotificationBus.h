#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>

#include <set>
#include <string>
#include <vector>

#include "testing/TemporaryFolder.h"

namespace corvanta {

// A message bus of the test's own: a dbus-daemon on a socket in a temporary folder, stopped
// when this goes away. `started()` is false when no dbus-daemon can run here.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool started() const { return started_; }
    std::string address() const { return "unix:path=" + folder_.path() + "/bus"; }
    // A new connection of this process to the bus.
    QDBusConnection connect(const QString& name);

private:
    TemporaryFolder folder_;
    QProcess daemon_;
    bool started_ = false;
    QStringList connectionNames_;
};

// A notification server that answers as the desktop's does and records what was posted.
class FakeNotificationServer final : public QDBusVirtualObject {
public:
    struct Notification {
        QString appName;
        uint replacesID = 0;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };

    // Owns the notification service's name on `connection`; false when it cannot.
    bool serve(QDBusConnection connection);
    // The user clicks the notification `id`; then, as servers do, it closes.
    void click(uint id, const QString& actionKey = QStringLiteral("default"));
    void close(uint id);

    std::vector<Notification> posted;
    std::set<uint> shown;  // posted and not yet closed; a post replaces only one of these
    bool closesAtOnce = false;  // every notification closes right after it was posted

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    void emitSignal(const QString& name, const QVariantList& arguments);

    QDBusConnection connection_{QString()};
    uint nextID_ = 1;
};

}  // namespace corvanta
