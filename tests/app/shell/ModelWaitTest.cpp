/*
 * Checks how requests wait for a model that may not exist yet. Each test queues names through the
 * fixture's request(), moves a virtual clock by hand and sets published_ to make the model appear.
 * The lookup reads published_ anew at each look, so a change made between clock steps is seen at
 * the next one.
 */
#include "app/shell/ModelWait.h"

#include <gtest/gtest.h>

#include "tests/app/modelkit/ModelTestBench.h"

namespace corvanta {
namespace {

using namespace std::chrono_literals;

class ModelWaitTest : public ::testing::Test {
protected:
    // The waits run on a clock of their own, apart from the model's.
    ManualExecutor clock_;
    ModelTestBench bench_;
    std::unique_ptr<AppModel> model_ = bench_.makeModel();
    AppModel* published_ = nullptr;
    std::vector<std::string> delivered_;

    void request(std::string name) {
        ModelWait::whenModelReady(
            clock_, [this] { return published_; }, [this, name](AppModel&) { delivered_.push_back(name); });
    }
};

TEST_F(ModelWaitTest, AnExistingModelGetsTheRequestAtOnceWithoutBlockingTheCaller) {
    published_ = model_.get();
    request("now");
    EXPECT_TRUE(delivered_.empty());
    clock_.runUntilIdle();
    EXPECT_EQ(delivered_, std::vector<std::string>{"now"});
}

TEST_F(ModelWaitTest, RequestsBeforeTheModelAreDeliveredInOrderWhenItAppears) {
    request("first");
    request("second");
    clock_.runUntilIdle();
    clock_.advance(950ms);
    EXPECT_TRUE(delivered_.empty());
    published_ = model_.get();
    clock_.advance(49ms);
    EXPECT_TRUE(delivered_.empty());
    clock_.advance(1ms);
    EXPECT_EQ(delivered_, (std::vector<std::string>{"first", "second"}));
}

TEST_F(ModelWaitTest, ARequestIsDroppedWhenNoModelAppearsWithinSixtyLooks) {
    request("late");
    clock_.runUntilIdle();
    // The first look comes at time zero, so sixty looks span 59 gaps of 50 ms, which is 2950 ms.
    // One millisecond earlier a look is still scheduled.
    clock_.advance(2950ms - 1ms);
    EXPECT_EQ(clock_.waitingDelayed(), 1u);
    clock_.advance(1ms);  // the sixtieth look
    EXPECT_EQ(clock_.waitingDelayed(), 0u);
    published_ = model_.get();
    clock_.advance(1s);
    EXPECT_TRUE(delivered_.empty());
}

}  // namespace
}  // namespace corvanta
