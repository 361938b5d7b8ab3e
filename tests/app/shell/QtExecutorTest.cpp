/*
 * Runs a real executor on the Qt event loop and checks where and when its work runs. Work bound
 * for the main thread is queued first and runs once serveUntil or processEvents turns the loop, so
 * it can change captured locals without locks.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <string>
#include <vector>

#include "app/shell/QtExecutor.h"
#include "tests/app/kit/ServeEvents.h"

namespace corvanta {
namespace {

TEST(QtExecutorTest, PostedWorkRunsLaterOnTheMainThreadInOrder) {
    QtExecutor executor;
    std::vector<int> order;
    executor.post([&] { order.push_back(1); });
    executor.post([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty());

    ASSERT_TRUE(serveUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(QtExecutorTest, DetachedWorkRunsOffTheMainThreadAndHandsItsValueBack) {
    QtExecutor executor;
    QThread* const mainThread = QThread::currentThread();
    // Written on a worker thread and read on the main one, hence atomic; the other locals are
    // touched on the main thread.
    std::atomic<QThread*> workThread = nullptr;
    QThread* continuationThread = nullptr;
    std::string answer;

    executor.runDetached(
        TaskPriority::userInitiated,
        [&] {
            workThread = QThread::currentThread();
            return std::string("done");
        },
        [&](std::string value) {
            continuationThread = QThread::currentThread();
            answer = std::move(value);
        });

    ASSERT_TRUE(serveUntil([&] { return !answer.empty(); }));
    EXPECT_EQ(answer, "done");
    EXPECT_NE(workThread.load(), mainThread);
    EXPECT_EQ(continuationThread, mainThread);
}

TEST(QtExecutorTest, DelayedWorkWaitsForItsDelay) {
    QtExecutor executor;
    QElapsedTimer clock;
    clock.start();
    qint64 ranAfter = -1;
    executor.postAfter(std::chrono::milliseconds(50), [&] { ranAfter = clock.elapsed(); });

    ASSERT_TRUE(serveUntil([&] { return ranAfter >= 0; }));
    EXPECT_GE(ranAfter, 50);
}

TEST(QtExecutorTest, WorkPostedToADestroyedExecutorIsDropped) {
    bool ran = false;
    {
        QtExecutor executor;
        executor.post([&] { ran = true; });
    }
    // Leaving the scope destroyed the executor with its work still queued. This turn of the loop
    // would run that work if it had survived, and ran would become true.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace corvanta
