/*
 * Runs a real message bus private to the test and puts a fake notification service on it, so
 * notification code can be exercised without the desktop's own. The bus starts its daemon in the
 * constructor, and connections are opened by name once it has started. The server takes the
 * service name on one of those connections, records each post, and keeps the set of notifications
 * still showing. Clicks and closes travel back as signals over the same connection.
 */
#include "tests/app/kit/PrivateNotificationBus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QTimer>

#include <filesystem>
#include <fstream>

namespace corvanta {
namespace {

const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

}  // namespace

PrivateBus::PrivateBus() {
    const std::string config = folder_.path() + "/bus.conf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the daemon reads it.
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>"
                          << address()
                          << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                             "<allow own=\"*\"/></policy></busconfig>\n";
    // With --nofork the daemon stays the very process that QProcess started, so its state can be
    // checked and the destructor can kill it.
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + QString::fromStdString(config), QStringLiteral("--nofork"),
                   QStringLiteral("--nopidfile")});
    if (!daemon_.waitForStarted(5000)) return;
    const std::string socket = folder_.path() + "/bus";
    // A started process may not be listening yet. The socket file is polled for up to ten seconds,
    // with waits of up to 20 ms between looks.
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && !std::filesystem::exists(socket)) daemon_.waitForFinished(20);
    started_ = daemon_.state() == QProcess::Running && std::filesystem::exists(socket);
}

PrivateBus::~PrivateBus() {
    // Qt keeps named connections for the whole process, so they are dropped here, before the
    // daemon goes away.
    for (const auto& name : connectionNames_) QDBusConnection::disconnectFromBus(name);
    daemon_.kill();
    daemon_.waitForFinished(5000);
}

QDBusConnection PrivateBus::connect(const QString& name) {
    // Connections are shared by name within the process, so each bus names its own.
    connectionNames_.push_back(name + QStringLiteral("@") + QString::fromStdString(address()));
    return QDBusConnection::connectToBus(QString::fromStdString(address()), connectionNames_.back());
}

bool FakeNotificationServer::serve(QDBusConnection connection) {
    connection_ = connection;
    // The object is registered before the name is taken, so a client that sees the name finds
    // something answering at the path.
    return connection_.registerVirtualObject(path, this) && connection_.registerService(interface);
}

void FakeNotificationServer::click(uint id, const QString& actionKey) {
    emitSignal(QStringLiteral("ActionInvoked"), {id, actionKey});
    close(id);
}

void FakeNotificationServer::close(uint id) {
    shown.erase(id);
    // The arguments must be unsigned to match the signal's D-Bus signature, hence 2U rather than
    // 2.
    emitSignal(QStringLiteral("NotificationClosed"), {id, 2U});
}

void FakeNotificationServer::emitSignal(const QString& name, const QVariantList& arguments) {
    auto message = QDBusMessage::createSignal(path, interface, name);
    message.setArguments(arguments);
    connection_.send(message);
}

QString FakeNotificationServer::introspect(const QString&) const { return {}; }

bool FakeNotificationServer::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    const auto arguments = message.arguments();
    if (message.member() == QStringLiteral("GetServerInformation")) {
        connection.send(message.createReply(
            {QStringLiteral("Fake"), QStringLiteral("Corvanta tests"), QStringLiteral("1"), QStringLiteral("1.2")}));
        return true;
    }
    // False tells Qt D-Bus that the call was not handled, which covers other methods and a Notify
    // with the wrong number of arguments.
    if (message.member() != QStringLiteral("Notify") || arguments.size() != 8) return false;
    posted.push_back({arguments[0].toString(), arguments[1].toUInt(), arguments[3].toString(), arguments[4].toString(),
                      arguments[5].toStringList(), qdbus_cast<QVariantMap>(arguments[6])});
    // An id is reused only while its notification is showing. A first post with replaces 0 gets 1;
    // a second replacing 1 keeps 1; once 1 has closed, replacing it yields 2. Ids start at 1, so 0
    // never matches.
    const uint id = shown.contains(arguments[1].toUInt()) ? arguments[1].toUInt() : nextID_++;
    shown.insert(id);
    connection.send(message.createReply(QVariantList{id}));
    // The close waits for a later event loop turn, so the caller has been sent its id before the
    // signal about it.
    if (closesAtOnce) QTimer::singleShot(0, [this, id] { close(id); });
    return true;
}

}  // namespace corvanta
