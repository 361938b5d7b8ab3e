/*
 * Changes a model several times and checks that the bridge gathers the changes into one signal,
 * sent when the event loop next runs.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include "app/bridge/ModelChangeBridge.h"
#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

namespace corvanta {
namespace {

TEST(ModelChangeBridgeTest, ManyChangesInOneTurnGiveOneSignalAfterTheChanges) {
    ModelTestBench bench;
    auto model = bench.makeModel();
    ModelChangeBridge bridge(*model);
    QSignalSpy changed(&bridge, &ModelChangeBridge::changed);
    std::string statusSeen;
    // The model is read while the signal is being delivered, so this shows the state a listener
    // finds: the last message, not the first.
    QObject::connect(&bridge, &ModelChangeBridge::changed, [&] { statusSeen = model->statusMessage(); });

    AppModelTestAccess::set(model->searchText, "a");
    model->showStatus("First");
    model->showStatus("Last");
    EXPECT_EQ(changed.count(), 0);

    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(statusSeen, "Last");

    // A change after a delivered signal has to schedule a new one.
    AppModelTestAccess::set(model->isWorking, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 2);
}

}  // namespace
}  // namespace corvanta
