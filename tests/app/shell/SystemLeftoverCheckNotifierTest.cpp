/*
 * Talks to a fake notification server over a private D-Bus daemon to check what the notifier sends
 * and how it reacts to clicks and closings. Server and client each get their own connection to
 * that bus, so calls and signals really cross it. Answers come through callbacks, and answerOf
 * turns the event loop until one arrives.
 */
#include "app/shell/SystemLeftoverCheckNotifier.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include "tests/app/kit/PrivateNotificationBus.h"
#include "tests/app/kit/ServeEvents.h"

namespace corvanta {
namespace {

// Asks one of the notifier's questions and waits for its answer.
template <typename Ask>
std::optional<bool> answerOf(Ask ask) {
    // Stays empty if serveUntil gives up first. An empty optional equals neither true nor false,
    // so a missing answer fails the comparison in the caller.
    std::optional<bool> answer;
    ask([&](bool value) { answer = value; });
    serveUntil([&] { return answer.has_value(); });
    return answer;
}

class SystemLeftoverCheckNotifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus_.started()) GTEST_SKIP() << "no dbus-daemon can run here";
    }

    PrivateBus bus_;
    const LeftoverCheckNotificationText text_{"Leftovers from removed apps", "Found 2 possible orphans."};
};

TEST_F(SystemLeftoverCheckNotifierTest, WithoutANotificationServerNothingCanBePosted) {
    SystemLeftoverCheckNotifier withoutServer(bus_.connect(QStringLiteral("client")));
    EXPECT_EQ(answerOf([&](auto answer) { withoutServer.canNotify(answer); }), false);
    EXPECT_EQ(answerOf([&](auto answer) { withoutServer.requestPermission(answer); }), false);
    EXPECT_EQ(answerOf([&](auto answer) { withoutServer.post(text_, answer); }), false);

    // No connection of this name was ever opened, so the notifier holds a disconnected one and
    // must still answer.
    SystemLeftoverCheckNotifier withoutBus(QDBusConnection(QStringLiteral("never connected")));
    EXPECT_EQ(answerOf([&](auto answer) { withoutBus.canNotify(answer); }), false);
    EXPECT_EQ(answerOf([&](auto answer) { withoutBus.post(text_, answer); }), false);
}

TEST_F(SystemLeftoverCheckNotifierTest, PostsOneQuietNotificationThatEachPostReplaces) {
    FakeNotificationServer server;
    ASSERT_TRUE(server.serve(bus_.connect(QStringLiteral("server"))));
    SystemLeftoverCheckNotifier notifier(bus_.connect(QStringLiteral("client")));

    EXPECT_EQ(answerOf([&](auto answer) { notifier.canNotify(answer); }), true);
    EXPECT_EQ(answerOf([&](auto answer) { notifier.requestPermission(answer); }), true);
    EXPECT_EQ(answerOf([&](auto answer) { notifier.post(text_, answer); }), true);
    EXPECT_EQ(answerOf([&](auto answer) { notifier.post(text_, answer); }), true);

    ASSERT_EQ(server.posted.size(), 2u);
    const auto& first = server.posted.front();
    EXPECT_EQ(first.summary, QStringLiteral("Leftovers from removed apps"));
    EXPECT_EQ(first.body, QStringLiteral("Found 2 possible orphans."));
    EXPECT_EQ(first.actions, (QStringList{"default", "Review"}));
    EXPECT_EQ(first.hints.value(QStringLiteral("suppress-sound")), QVariant(true));
    EXPECT_EQ(first.hints.value(QStringLiteral("desktop-entry")), QVariant(QStringLiteral("com.dwo.corvanta")));
    // Zero asks for a new notification. The server numbered that one 1, and the second post names
    // it, so it is replaced rather than joined by another.
    EXPECT_EQ(first.replacesID, 0u);
    EXPECT_EQ(server.posted.back().replacesID, 1u);
}

TEST_F(SystemLeftoverCheckNotifierTest, AClickOnOurNotificationRoutesToPossibleOrphans) {
    FakeNotificationServer server;
    ASSERT_TRUE(server.serve(bus_.connect(QStringLiteral("server"))));
    SystemLeftoverCheckNotifier notifier(bus_.connect(QStringLiteral("client")));
    std::vector<PlistValue::Dictionary> clicks;
    int ended = 0;
    notifier.onClick = [&](const PlistValue::Dictionary& userInfo) { clicks.push_back(userInfo); };
    notifier.onEnded = [&] { ++ended; };
    ASSERT_EQ(answerOf([&](auto answer) { notifier.post(text_, answer); }), true);

    // Neither a foreign ID nor a foreign action counts as a click. D-Bus keeps the order of
    // signals from one sender, so once the closing has raised ended, the two earlier clicks have
    // been handled too.
    server.click(7);
    server.click(1, QStringLiteral("other"));
    server.close(1);
    ASSERT_TRUE(serveUntil([&] { return ended == 1; }));
    EXPECT_TRUE(clicks.empty()) << "another notification or another action";

    ASSERT_EQ(answerOf([&](auto answer) { notifier.post(text_, answer); }), true);
    // The first notification was closed, so this post got an ID of its own, 2, instead of
    // replacing 1. A click ends the notification as well as reporting it.
    server.click(2);
    ASSERT_TRUE(serveUntil([&] { return ended == 2; }));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks.front(), SystemLeftoverCheckNotifier::userInfo());
}

}  // namespace
}  // namespace corvanta
