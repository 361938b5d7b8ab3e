#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include "app/bridge/ModelChangeBridge.h"
#include "tests/app/modelkit/ModelTestBench.h"

namespace corvanta {
namespace {

TEST(ModelChangeBridgeTest, ManyChangesInOneTurnGiveOneSignalAfterTheChanges) {
    ModelTestBench bench;
    auto model = bench.makeModel();
    ModelChangeBridge bridge(*model);
    QSignalSpy changed(&bridge, &ModelChangeBridge::changed);
    std::string statusSeen;
    QObject::connect(&bridge, &ModelChangeBridge::changed, [&] { statusSeen = model->statusMessage(); });

    model->searchText.set("a");
    model->statusMessage.set("First");
    model->statusMessage.set("Last");
    EXPECT_EQ(changed.count(), 0);

    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(statusSeen, "Last");

    model->isWorking.set(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 2);
}

}  // namespace
}  // namespace corvanta
