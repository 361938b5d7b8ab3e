/*
 * Exercises the notifier over a private message bus, with a fake notification server answering on
 * a connection of its own. Each question takes a callback, and answerOf serves events until that
 * callback has run, so the tests read as plain questions and answers. What one notifier knows of
 * another's post passes through a small record file in the test's folder, which holds the last id
 * and the server that gave it. Clicks and closings travel the other way, from the server as
 * signals to the notifier's two handlers.
 */
#include "app/services/SystemLeftoverCheckNotifier.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <fstream>

#include "testing/TemporaryFolder.h"

#include "tests/app/kit/PrivateNotificationBus.h"
#include "tests/app/kit/ServeEvents.h"

namespace corvanta {
namespace {

// Asks one of the notifier's questions and waits for its answer.
template <typename Ask>
std::optional<bool> answerOf(Ask ask) {
    // Stays empty when serveUntil gives up. An empty optional equals neither true nor false, so a
    // missing answer fails the expectation whichever answer it names.
    std::optional<bool> answer;
    ask([&](bool value) { answer = value; });
    serveUntil([&] { return answer.has_value(); });
    return answer;
}

class SystemLeftoverCheckNotifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the bodies may rely on a
        // working bus.
        if (!bus_.started()) GTEST_SKIP() << "no dbus-daemon can run here";
    }

    // Makes a new store on every call, all of them on the same file, so notifiers in one test
    // share the record through the disk and not through an object.
    LastNotificationStore lastNotification() const { return LastNotificationStore(folder_.path() + "/last.json"); }

    TemporaryFolder folder_;
    PrivateBus bus_;
    const LeftoverCheckNotificationText text_{"Leftovers from removed apps", "Found 2 possible orphans."};
};

TEST_F(SystemLeftoverCheckNotifierTest, WithoutANotificationServerNothingCanBePosted) {
    // The bus itself works here, but nothing serves notifications on it. The questions must still
    // be answered with a no, and not left open.
    SystemLeftoverCheckNotifier withoutServer(lastNotification(), bus_.connect(QStringLiteral("client")));
    EXPECT_EQ(answerOf([&](auto answer) { withoutServer.canNotify(answer); }), false);
    EXPECT_EQ(answerOf([&](auto answer) { withoutServer.requestPermission(answer); }), false);
    EXPECT_EQ(answerOf([&](auto answer) { withoutServer.post(text_, answer); }), false);

    // Qt gives a disconnected connection for a name that was never registered, so here it is the
    // bus that is missing and not just the server.
    SystemLeftoverCheckNotifier withoutBus(lastNotification(), QDBusConnection(QStringLiteral("never connected")));
    EXPECT_EQ(answerOf([&](auto answer) { withoutBus.canNotify(answer); }), false);
    EXPECT_EQ(answerOf([&](auto answer) { withoutBus.post(text_, answer); }), false);
}

TEST_F(SystemLeftoverCheckNotifierTest, PostsOneQuietNotificationThatEachPostReplaces) {
    FakeNotificationServer server;
    ASSERT_TRUE(server.serve(bus_.connect(QStringLiteral("server"))));
    SystemLeftoverCheckNotifier notifier(lastNotification(), bus_.connect(QStringLiteral("client")));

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
    // Zero asks for a new notification. The fake server numbers it 1, which is the id that the
    // second post then hands back.
    EXPECT_EQ(first.replacesID, 0u);
    EXPECT_EQ(server.posted.back().replacesID, 1u);

    // A later process replaces it too, while the same server runs.
    SystemLeftoverCheckNotifier later(lastNotification(), bus_.connect(QStringLiteral("later")));
    // This notifier has not posted before, so it can know id 1 only from the record that the first
    // one saved.
    EXPECT_EQ(answerOf([&](auto answer) { later.post(text_, answer); }), true);
    EXPECT_EQ(server.posted.back().replacesID, 1u);
    // Three posts have left a single notification on display.
    EXPECT_EQ(server.shown, std::set<uint>{1u});

    // An id that another server gave means nothing to this one.
    ASSERT_TRUE(lastNotification().save({1, ":1.9999"}));
    // The id is again 1 and only the server's name differs, so the 0 below comes from comparing
    // names. It also shows that the notifier reads the record anew when it posts, since another
    // store object wrote this one.
    EXPECT_EQ(answerOf([&](auto answer) { later.post(text_, answer); }), true);
    EXPECT_EQ(server.posted.back().replacesID, 0u);
}

TEST(LastNotificationStoreTest, ReadsOnlyAWellFormedRecord) {
    TemporaryFolder folder;
    const std::string path = folder.path() + "/last.json";
    const LastNotificationStore store(path);
    EXPECT_EQ(store.load(), std::nullopt);
    ASSERT_TRUE(store.save({42, ":1.7"}));
    EXPECT_EQ(store.load(), (LastNotification{42, ":1.7"}));
    // Forgetting takes the id along: 41 is not the stored 42, so the record stays.
    store.forget(41);
    EXPECT_TRUE(store.load().has_value());
    store.forget(42);
    EXPECT_EQ(store.load(), std::nullopt);
    for (const char* text : {R"({"id": "42", "server": ":1.7"})", R"({"id": 0, "server": ":1.7"})",
                             R"({"id": 4294967296, "server": ":1.7"})", R"({"id": 4, "server": "org.x"})",
                             R"({"id": 4})", "[]", "{"}) {
        // The temporary stream is closed at the end of this statement, so the whole text is on
        // disk before load reads it. Among the texts, 4294967296 is one more than 32 bits can hold
        // and would wrap to 0.
        std::ofstream(path) << text;
        EXPECT_EQ(store.load(), std::nullopt) << text;
    }
}

TEST_F(SystemLeftoverCheckNotifierTest, AClickOnOurNotificationRoutesToPossibleOrphans) {
    FakeNotificationServer server;
    ASSERT_TRUE(server.serve(bus_.connect(QStringLiteral("server"))));
    SystemLeftoverCheckNotifier notifier(lastNotification(), bus_.connect(QStringLiteral("client")));
    std::vector<PlistValue::Dictionary> clicks;
    int ended = 0;
    notifier.onClick = [&](const PlistValue::Dictionary& userInfo) { clicks.push_back(userInfo); };
    notifier.onEnded = [&] { ++ended; };
    ASSERT_EQ(answerOf([&](auto answer) { notifier.post(text_, answer); }), true);

    // Id 7 was never posted, and id 1 gets an action other than the default one. Neither may count
    // as a click.
    server.click(7);
    server.click(1, QStringLiteral("other"));
    server.close(1);
    // Signals from one sender arrive in the order sent, so once the closing is counted, both
    // clicks before it have been handled and the empty list means something.
    ASSERT_TRUE(serveUntil([&] { return ended == 1; }));
    EXPECT_TRUE(clicks.empty()) << "another notification or another action";

    ASSERT_EQ(answerOf([&](auto answer) { notifier.post(text_, answer); }), true);
    // The first notification was closed, so the new post is not a replacement and gets id 2.
    server.click(2);
    ASSERT_TRUE(serveUntil([&] { return ended == 2; }));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks.front(), SystemLeftoverCheckNotifier::userInfo());
}

}  // namespace
}  // namespace corvanta
