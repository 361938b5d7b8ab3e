#include "app/model/workers/HistoryWorker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "testing/TemporaryFolder.h"
#include "tests/app/modelkit/ManualExecutor.h"
#include "tests/app/modelkit/NamedRecord.h"

namespace corvanta {
namespace {

using namespace std::chrono_literals;

// The application quits while a job runs on another thread and another waits behind it: the worker
// waits for the running one, then writes the waiting one after it.
TEST(HistoryWorker, AtTheEndTheRunningJobIsWaitedForAndTheQueuedOnesWrittenAfterIt) {
    const TemporaryFolder folder;
    const FileURL url = FileURL::file(folder.path() + "/history.json");
    auto executor = std::make_shared<ManualExecutor>();
    auto worker = std::make_unique<HistoryWorker>(executor, url, 1s, [](HistoryWorker::State, int) {});
    executor->runUntilIdle();

    std::promise<void> started;
    std::promise<void> release;
    worker->submit([&, gate = release.get_future().share()](HistoryStore& store) {
        started.set_value();
        gate.wait();
        return store.append(namedRecord("Alpha"));
    });
    worker->submit([](HistoryStore& store) { return store.append(namedRecord("Beta")); });
    ASSERT_EQ(executor->waitingDetached(), 1u);
    std::thread running([&] { executor->runNextDetached(); });
    started.get_future().wait();
    std::thread releasing([&] {
        std::this_thread::sleep_for(100ms);
        release.set_value();
    });
    worker.reset();
    running.join();
    releasing.join();
    executor->runUntilIdle();  // the running job's answer finds no worker

    std::vector<std::string> names;
    const HistoryStore stored(url);
    for (const auto& record : stored.records()) names.push_back(record.identity.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Beta", "Alpha"}));
}

}  // namespace
}  // namespace corvanta
