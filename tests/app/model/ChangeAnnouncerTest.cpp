/*
 * Checks that a published value announces before it changes, and that a subscription can end
 * during an announcement or after its announcer is gone.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/model/ChangeAnnouncer.h"
#include "app/model/Published.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

namespace corvanta {
namespace {

TEST(PublishedTest, AnnouncesBeforeTheValueChanges) {
    ChangeAnnouncer announcer;
    Published<int> count(announcer, 1);
    std::vector<int> seenAtAnnouncement;
    auto subscription = announcer.subscribe([&] { seenAtAnnouncement.push_back(count()); });

    // A plain set announces even an equal value, so setting 2 twice records 1 and then 2.
    // setIfChanged(2) records nothing, setIfChanged(3) records 2, and modify records 3 before
    // making it 30.
    AppModelTestAccess::set(count, 2);
    AppModelTestAccess::set(count, 2);
    AppModelTestAccess::setIfChanged(count, 2);
    AppModelTestAccess::setIfChanged(count, 3);
    AppModelTestAccess::modify(count, [](int& value) { value *= 10; });

    EXPECT_EQ(seenAtAnnouncement, (std::vector<int>{1, 2, 2, 3}));
    EXPECT_EQ(count(), 30);
}

TEST(ChangeAnnouncerTest, AnEndedSubscriptionIsNotCalledEvenWithinTheSameAnnouncement) {
    ChangeAnnouncer announcer;
    int firstCalls = 0;
    int secondCalls = 0;
    std::optional<Subscription> second;
    auto first = announcer.subscribe([&] {
        ++firstCalls;
        // Ends the later subscription before its turn in the running announcement, so its counter
        // must stay at 0. In the second announcement the optional is already empty.
        second.reset();
    });
    second = announcer.subscribe([&] { ++secondCalls; });

    announcer.announce();
    announcer.announce();

    EXPECT_EQ(firstCalls, 2);
    EXPECT_EQ(secondCalls, 0);
}

TEST(ChangeAnnouncerTest, ASubscriptionMayOutliveItsAnnouncer) {
    Subscription subscription;
    {
        ChangeAnnouncer announcer;
        subscription = announcer.subscribe([] {});
    }
    subscription.reset();
}

}  // namespace
}  // namespace corvanta
