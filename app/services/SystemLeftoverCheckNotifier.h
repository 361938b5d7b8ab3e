#pragma once

#include <QDBusConnection>
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>

#include "app/model/workers/LeftoverCheckNotifying.h"
#include "app/services/LastNotificationStore.h"
#include "platform/plist/PlistValue.h"

namespace corvanta {

// The weekly check's notifications through the desktop's notification server
// (org.freedesktop.Notifications). There is no permission to ask for: notifications may be posted
// when the server answers. A click reaches only the connection that posted the notification, so
// this object tells its owner of clicks on, and the closing of, the notifications it posted.
// Each post replaces the one posted last, by this process or an earlier one, while the server that
// showed it still runs (its id is kept in `lastNotification` with the server's unique bus name).
// Lives on the main thread; answers come there, through its event loop.
class SystemLeftoverCheckNotifier final : public QObject, public LeftoverCheckNotifying {
    Q_OBJECT
public:
    // What a posted notification carries: the route to Possible Orphans.
    static PlistValue::Dictionary userInfo();
    // How long an answer from the server may take.
    static constexpr int replyTimeoutMilliseconds = 5000;

    explicit SystemLeftoverCheckNotifier(LastNotificationStore lastNotification,
                                         QDBusConnection connection = QDBusConnection::sessionBus());

    void canNotify(Answer answer) override;
    void post(const LeftoverCheckNotificationText& text, Answer answer) override;
    void requestPermission(Answer answer) override;

    // Called with the notification's user information when the user clicks one we posted.
    std::function<void(const PlistValue::Dictionary&)> onClick;
    // Called when one we posted is gone: clicked, dismissed or expired.
    std::function<void()> onEnded;

private slots:
    void actionInvoked(uint id, const QString& actionKey);
    void notificationClosed(uint id, uint reason);

private:
    // Posts, replacing `replacesID` (0: none), and remembers the result as shown by `server`.
    void notify(const LeftoverCheckNotificationText& text, std::uint32_t replacesID, const QString& server,
                Answer answer);

    LastNotificationStore lastNotification_;
    QDBusConnection connection_;
    std::map<std::uint32_t, PlistValue::Dictionary> posted_;
};

}  // namespace corvanta
