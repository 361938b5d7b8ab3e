/*
 * Posts notifications over D-Bus and follows them until they close. A post is a chain of two
 * asynchronous calls: the first finds which server now owns the service name, the second sends the
 * text with the id to replace. The server's reply puts the new id into posted_, and the signal
 * handlers use that map to tell this object's notifications from others. The stored id and server
 * name let a later post replace this one. Replies and signals need a running event loop.
 */
#include "app/services/SystemLeftoverCheckNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include "shared/Identifiers.h"

namespace corvanta {
namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
const QString defaultAction = QStringLiteral("default");

}  // namespace

PlistValue::Dictionary SystemLeftoverCheckNotifier::userInfo() { return {{"cvRoute", "possibleOrphans"}}; }

SystemLeftoverCheckNotifier::SystemLeftoverCheckNotifier(LastNotificationStore lastNotification,
                                                         QDBusConnection connection)
    : lastNotification_(std::move(lastNotification)), connection_(std::move(connection)) {
    // With no bus there is nothing to subscribe to; canNotify and post repeat the test and answer
    // false.
    if (!connection_.isConnected()) return;
    connection_.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                        SLOT(actionInvoked(uint, QString)));
    connection_.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                        SLOT(notificationClosed(uint, uint)));
}

void SystemLeftoverCheckNotifier::canNotify(Answer answer) {
    if (!connection_.isConnected()) {
        // Without a connection the answer runs inside this call, before it returns, so callers
        // must be ready for that.
        answer(false);
        return;
    }
    const auto message = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetServerInformation"));
    // The watcher is a child of this object: if the notifier is destroyed first, the watcher goes
    // too and the answer is not called.
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(message, replyTimeoutMilliseconds), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [answer = std::move(answer)](QDBusPendingCallWatcher* call) {
        // Deleted later because the watcher is still emitting its signal here.
        call->deleteLater();
        // Only the arrival of a valid reply matters; the server's details are not read. A timeout
        // counts as an error and answers false.
        answer(!call->isError());
    });
}

void SystemLeftoverCheckNotifier::requestPermission(Answer answer) { canNotify(std::move(answer)); }

void SystemLeftoverCheckNotifier::post(const LeftoverCheckNotificationText& text, Answer answer) {
    if (!connection_.isConnected()) {
        answer(false);
        return;
    }
    // An id means something only to the server that gave it; a restarted server may give it anew.
    const auto owner = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("/org/freedesktop/DBus"),
                                                      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"))
                       << service;
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(owner, replyTimeoutMilliseconds), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, text, answer = std::move(answer)](QDBusPendingCallWatcher* call) mutable {
                call->deleteLater();
                const QDBusPendingReply<QString> reply = *call;
                // On an error the name stays empty: the notification is still sent, but replaces
                // nothing and is not saved.
                const QString server = reply.isError() ? QString() : reply.value();
                std::uint32_t replacesID = 0;
                // Suppose id 7 was saved for ":1.42". If that is still the owner, 7 is replaced;
                // if the owner is now ":1.90", replacesID stays 0 and another notification with id
                // 7 is left alone.
                if (const auto last = lastNotification_.load(); last && !server.isEmpty() && last->server == server.toStdString())
                    replacesID = last->id;
                notify(text, replacesID, server, std::move(answer));
            });
}

void SystemLeftoverCheckNotifier::notify(const LeftoverCheckNotificationText& text, std::uint32_t replacesID,
                                         const QString& server, Answer answer) {
    auto message = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QString::fromUtf8(cvAppBundleIdentifier)},
                            {QStringLiteral("suppress-sound"), true}};
    // The order and exact types form the D-Bus signature of Notify, hence the explicit qint32 and
    // the unsigned id. Actions go in pairs of key and label, and -1 leaves the expiry time to the
    // server.
    message << QStringLiteral("Corvanta") << replacesID << QString::fromUtf8(cvAppBundleIdentifier)
            << QString::fromStdString(text.title) << QString::fromStdString(text.body)
            << QStringList{defaultAction, QStringLiteral("Review")} << hints << qint32{-1};
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(message, replyTimeoutMilliseconds), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, server, answer = std::move(answer)](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<uint> reply = *call;
                if (reply.isError()) {
                    answer(false);
                    return;
                }
                // A replacement normally returns the same id, so this overwrites the entry instead
                // of adding one.
                posted_[reply.value()] = userInfo();
                // An id without its server could not be checked later, so it is not saved. A
                // failed save does not change the answer, since the notification is already
                // posted.
                if (!server.isEmpty()) (void)lastNotification_.save({reply.value(), server.toStdString()});
                answer(true);
            });
}

void SystemLeftoverCheckNotifier::actionInvoked(uint id, const QString& actionKey) {
    const auto found = posted_.find(id);
    // The signals also report other programs' notifications, so unknown ids are ignored. The entry
    // stays after a click, so that the closing signal can still find it.
    if (found == posted_.end() || actionKey != defaultAction) return;
    if (onClick) onClick(found->second);
}

void SystemLeftoverCheckNotifier::notificationClosed(uint id, uint) {
    // Erasing doubles as the test for ownership: a foreign id, or a second signal for the same
    // one, removes nothing and ends here.
    if (posted_.erase(id) == 0) return;
    lastNotification_.forget(id);
    // Comes last, so the owner is called after the map entry is gone and the store has been told.
    if (onEnded) onEnded();
}

}  // namespace corvanta
