/*
 * Exercises the weekly leftover check inside the app: switching it on and off, registering its
 * login item, asking about notifications, and running the scan when it is due. The stored state
 * decides whether a run is due and which orphans were already reported, so several tests save a
 * state first and then see whether it was used, reset or refused. Scans, notifier and login item
 * are replaced by test objects, and the outcome of a run is read from the log lines. Work moves
 * only when a test runs the executor or answers a held question.
 */
#include <gtest/gtest.h>

#include "kit/leftover-check/LeftoverCheckPreference.h"
#include "platform/foundation/FileIO.h"
#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

namespace corvanta {
namespace {

// These texts are compared whole, so the double space after a full stop counts.
constexpr const char* openOnlyText =
    "The weekly leftover check runs only while Corvanta is open.  If it is switched off in Login Items, switch it on there.";
constexpr const char* approvalText =
    "Approve Corvanta's weekly leftover check in System Settings ▸ General ▸ Login Items & Extensions so it runs while "
    "Corvanta is closed.";
constexpr const char* alsoClosedText = "The weekly leftover check will also run while Corvanta is closed.";

// A notifier whose answers wait until the test gives them.
class DeferredNotifier final : public LeftoverCheckNotifying {
public:
    // Answers are kept in the order the questions came, so an index names one question and 0 is
    // the oldest.
    std::vector<Answer> canNotifyAnswers;
    std::vector<Answer> permissionAnswers;

    void canNotify(Answer answer) override { canNotifyAnswers.push_back(std::move(answer)); }
    // Posting succeeds at once; only the two questions are held back.
    void post(const LeftoverCheckNotificationText&, Answer answer) override { answer(true); }
    void requestPermission(Answer answer) override { permissionAnswers.push_back(std::move(answer)); }
    // An unanswered question holds the run that asked it, and the run holds this notifier.
    void forgetQuestions() {
        canNotifyAnswers.clear();
        permissionAnswers.clear();
    }
};

// A model after its first discovery whose check scan finds one orphan; counts the scans.
std::unique_ptr<AppModel> makeCheckModel(ModelTestBench& bench, int& scans,
                                         std::shared_ptr<LeftoverCheckNotifying> notifier = nullptr) {
    // The scan keeps a reference to the caller's counter, so the counter must outlive the model.
    // Without a notifier argument the one from the bench stays in place.
    auto dependencies = bench.dependencies();
    if (notifier) dependencies.leftoverCheckNotifier = std::move(notifier);
    dependencies.leftoverCheckScan = [&scans](const auto&, const auto&) {
        ++scans;
        FileFinding orphan;
        // The same path appears as a reported key in the states saved by the tests below, so a
        // state that is really used would make this orphan old news.
        orphan.url = FileURL::file("/h/Library/Caches/com.gone");
        return std::vector<OrphanGroup>{{"com.gone", {orphan}}};
    };
    auto model = std::make_unique<AppModel>(std::move(dependencies), bench.environment());
    // Lets the first discovery end here, because a check asked for earlier would wait for it.
    bench.executor->runUntilIdle();
    return model;
}

class AppModelLeftoverCheckTest : public ::testing::Test {
protected:
    std::unique_ptr<AppModel> makeModel(std::shared_ptr<LeftoverCheckNotifying> notifier = nullptr) {
        return makeCheckModel(bench, scans, std::move(notifier));
    }
    std::vector<std::string> logLines() const { return bench.logger->lines(); }

    ModelTestBench bench;
    int scans = 0;
};

TEST_F(AppModelLeftoverCheckTest, SwitchingOnWithNotificationsDeniedRegistersButRecordsNoCheck) {
    bench.notifier->grantsPermission = false;
    bench.notifier->allowed = false;
    auto model = makeModel();
    // Detached jobs are listed in the order they start, so this count is the index of the first
    // one that switching on adds: after three earlier jobs, at(3).
    const std::size_t detachedBefore = bench.executor->detachedPriorities().size();

    model->setLeftoverCheckEnabled(true);
    // The preference is stored by the call itself, before the executor runs.
    EXPECT_TRUE(LeftoverCheckPreference::isEnabled(*bench.defaults));
    bench.executor->runUntilIdle();

    EXPECT_EQ(bench.executor->detachedPriorities().at(detachedBefore), TaskPriority::userInitiated) << "the store reset";
    EXPECT_EQ(model->leftoverCheckNotificationsAllowed(), false);
    // Refused notifications do not keep the login item from being registered.
    EXPECT_EQ(bench.leftoverCheckJob->registerCalls, 1);
    EXPECT_FALSE(AppModelTestAccess::leftoverCheckRegistrationFailed(*model));
    EXPECT_FALSE(AppModelTestAccess::leftoverCheckRunning(*model));
    EXPECT_EQ(*AppModelTestAccess::leftoverCheckTask(*model), LeftoverCheckRunner::Result{LeftoverCheckRunner::Result::Kind::notificationsOff});
    EXPECT_EQ(logLines(), std::vector<std::string>{"leftover-check: in-app check: notificationsOff"});
    // A run that could not notify leaves no check date, so it does not pass for a completed check.
    EXPECT_FALSE(AppModelTestAccess::leftoverCheckStore(*model).load().lastCheckedAt);
}

TEST_F(AppModelLeftoverCheckTest, SwitchingOnResetsTheStateSoTheCheckReportsAtOnceAsAFirstReport) {
    auto model = makeModel();
    // This state says the check ran an hour ago and already reported the orphan. If it survived
    // switching on, nothing would be due or new; the notification below shows that it was reset.
    ASSERT_TRUE(AppModelTestAccess::leftoverCheckStore(*model).save(
        {1, addingSeconds(ManualExecutor::startDate(), -3600), std::vector<std::string>{"/h/Library/Caches/com.gone"}}));
    bench.leftoverCheckJob->currentStatus = LoginItemStatus::requiresApproval;

    model->setLeftoverCheckEnabled(true);
    bench.executor->runUntilIdle();

    // The login item is there and only waits for approval, so it is not registered again and the
    // status line asks for the approval instead.
    EXPECT_EQ(bench.leftoverCheckJob->registerCalls, 0);
    EXPECT_EQ(model->statusMessage(), approvalText);
    EXPECT_TRUE(model->leftoverCheckOffInLoginItems());
    EXPECT_EQ(model->leftoverCheckNotificationsAllowed(), true);
    ASSERT_EQ(bench.notifier->posted.size(), 1u);
    EXPECT_EQ(bench.notifier->posted.front().body,
              "Found 1 possible orphan from 1 app that isn't installed.  Click to review it.  Nothing has been removed.");
    EXPECT_EQ(logLines(), std::vector<std::string>{"leftover-check: in-app check: notified(1)"});
    EXPECT_EQ(AppModelTestAccess::leftoverCheckStore(*model).load().lastCheckedAt, ManualExecutor::startDate());
}

TEST_F(AppModelLeftoverCheckTest, TheStateIsReadInDetachedWorkWhileTheMainThreadStaysFree) {
    ASSERT_TRUE(LeftoverCheckPreference::setEnabled(true, *bench.defaults));
    bench.leftoverCheckJob->currentStatus = LoginItemStatus::enabled;
    auto model = makeModel();
    const auto& store = AppModelTestAccess::leftoverCheckStore(*model);
    const Date hourAgo = addingSeconds(ManualExecutor::startDate(), -3600);
    ASSERT_TRUE(store.save({1, hourAgo, std::vector<std::string>{"/h/Library/Caches/com.gone"}}));

    model->reconcileLeftoverCheck();
    // Empties the main queue only. Detached work stays waiting, which shows that the main thread's
    // part ends without the state having been read.
    while (bench.executor->runNextOnMain()) {
    }
    EXPECT_TRUE(AppModelTestAccess::leftoverCheckRunning(*model));
    EXPECT_EQ(bench.executor->waitingDetached(), 1u) << "the lock and the state wait for a background thread";
    EXPECT_EQ(bench.executor->waitingOnMain(), 0u);
    model->runLeftoverCheckIfDue();
    // The one waiting job is the first run's; a second request would have raised the sum to 2.
    EXPECT_EQ(bench.executor->waitingOnMain() + bench.executor->waitingDetached(), 1u) << "no second run meanwhile";

    // The same recent check, grown to 16 MiB before the background thread reads it: refused unread,
    // it reads as the fresh state, so the check runs as a first report.
    std::string grown = R"({"schemaVersion":1,"lastCheckedAt":)" + std::to_string(secondsSinceReferenceDate(hourAgo)) +
                        R"(,"reportedKeys":["/h/Library/Caches/com.gone")";
    while (grown.size() < (std::size_t{16} << 20)) grown += R"(,"/h/Library/Caches/com.other")";
    // The closing brackets complete the JSON, so its size of at least 16 × 1,048,576 = 16,777,216
    // bytes, and not broken text, is what gets it refused.
    ASSERT_TRUE(writeFileAtomically(store.storeURL().path, grown + "]}").ok());
    bench.executor->runUntilIdle();

    // Had the file been read, its check from an hour ago would have made the run not due.
    EXPECT_EQ(logLines(), std::vector<std::string>{"leftover-check: in-app check: notified(1)"});
    ASSERT_EQ(bench.notifier->posted.size(), 1u);
    EXPECT_EQ(bench.notifier->posted.front().body,
              "Found 1 possible orphan from 1 app that isn't installed.  Click to review it.  Nothing has been removed.");
    EXPECT_EQ(store.load().lastCheckedAt, ManualExecutor::startDate());
}

// Each case switches the check on while registration is refused, then changes the answer and asks
// again. The status line, the log, the failure flag and the approval flag must all follow the
// second answer.
TEST(AppModelLeftoverCheckRetryTest, ARefusedRegistrationIsAskedAgainAtActivation) {
    struct Case {
        const char* name;
        Result<HelperReadiness, LoginItemError> retryAnswer;
        // True when another message has replaced the refusal's text before the retry.
        bool messageChangedMeanwhile;
        std::string message;
        std::string logLine;
    };
    // Success replaces the refusal's text only while that text is still showing: in the third case
    // "Found 3 applications." stays, although registration succeeds and is logged as ready.
    const std::vector<Case> cases{
        {"registered", HelperReadiness::ready, false, alsoClosedText,
         "leftover-check: login item asked again at the front: ready"},
        {"needs approval", HelperReadiness::needsApproval, false, approvalText,
         "leftover-check: login item asked again at the front: needsApproval"},
        {"another text stays", HelperReadiness::ready, true, "Found 3 applications.",
         "leftover-check: login item asked again at the front: ready"},
        {"still refused", fail(LoginItemError{"no"}), false, openOnlyText,
         "leftover-check: login item asked again at the front: still refused"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ModelTestBench bench;
        int scans = 0;
        // Set before the check is switched on, so the first attempt is the one refused.
        bench.leftoverCheckJob->registerAnswer = fail(LoginItemError{"Refused."});
        auto model = makeCheckModel(bench, scans);
        model->setLeftoverCheckEnabled(true);
        bench.executor->runUntilIdle();
        ASSERT_TRUE(AppModelTestAccess::leftoverCheckRegistrationFailed(*model));
        ASSERT_EQ(model->statusMessage(), openOnlyText);

        if (test.messageChangedMeanwhile) model->showStatus("Found 3 applications.");
        bench.leftoverCheckJob->registerAnswer = test.retryAnswer;
        model->retryLeftoverCheckRegistrationIfNeeded();

        EXPECT_EQ(model->statusMessage(), test.message);
        EXPECT_EQ(bench.logger->lines().back(), test.logLine);
        // The flag stays up only after another refusal. Needing approval counts as an answer, so
        // it clears the flag too.
        EXPECT_EQ(AppModelTestAccess::leftoverCheckRegistrationFailed(*model), !test.retryAnswer.ok());
        EXPECT_EQ(model->leftoverCheckOffInLoginItems(), test.retryAnswer.ok() &&
                                                             test.retryAnswer.value() == HelperReadiness::needsApproval);
    }
}

TEST_F(AppModelLeftoverCheckTest, AStartUpRegistrationFailureHasItsOwnTextAndIsNotRetried) {
    ASSERT_TRUE(LeftoverCheckPreference::setEnabled(true, *bench.defaults));
    bench.leftoverCheckJob->registerAnswer = fail(LoginItemError{"Refused."});
    // Makes the run stop at notificationsOff, so this test sees no report.
    bench.notifier->allowed = false;
    auto model = makeModel();

    model->reconcileLeftoverCheck();
    bench.executor->runUntilIdle();
    EXPECT_EQ(model->statusMessage(),
              "The weekly leftover check can only run while Corvanta is open: its login item could not be registered.");
    EXPECT_EQ(model->leftoverCheckNotificationsAllowed(), false);
    EXPECT_EQ(logLines(), std::vector<std::string>{"leftover-check: in-app check: notificationsOff"});

    // A failure at start-up is not put up for retry, so the count stays at the single attempt made
    // while reconciling.
    model->retryLeftoverCheckRegistrationIfNeeded();
    EXPECT_EQ(bench.leftoverCheckJob->registerCalls, 1);
}

TEST_F(AppModelLeftoverCheckTest, SwitchingOffWhileThePermissionIsAskedStopsTheRemainingSteps) {
    auto notifier = std::make_shared<DeferredNotifier>();
    auto model = makeModel(notifier);
    model->setLeftoverCheckEnabled(true);
    bench.executor->runUntilIdle();
    // The steps of switching on have stopped at the permission question, and the test decides when
    // it is answered.
    ASSERT_EQ(notifier->permissionAnswers.size(), 1u);
    EXPECT_EQ(model->leftoverCheckNotificationsAllowed(), std::nullopt);

    model->setLeftoverCheckEnabled(false);
    EXPECT_EQ(bench.leftoverCheckJob->unregisterCalls, 1);
    // The answer arrives after switching off. What it says about notifications is still recorded,
    // but neither registration nor a run may follow.
    notifier->permissionAnswers.front()(true);
    bench.executor->runUntilIdle();

    EXPECT_EQ(model->leftoverCheckNotificationsAllowed(), true);
    EXPECT_EQ(bench.leftoverCheckJob->registerCalls, 0);
    EXPECT_EQ(bench.leftoverCheckJob->currentStatus, LoginItemStatus::notRegistered);
    EXPECT_TRUE(notifier->canNotifyAnswers.empty()) << "no in-app run";
}

TEST_F(AppModelLeftoverCheckTest, AStatusRefreshOvertakenByAPermissionRequestPublishesNothing) {
    auto notifier = std::make_shared<DeferredNotifier>();
    ASSERT_TRUE(LeftoverCheckPreference::setEnabled(true, *bench.defaults));
    bench.leftoverCheckJob->currentStatus = LoginItemStatus::enabled;
    auto model = makeModel(notifier);

    // Asks the first canNotify question, which stays open while the permission request below
    // overtakes it.
    model->refreshLeftoverCheckNotificationStatus();
    bench.executor->runUntilIdle();
    ASSERT_EQ(notifier->canNotifyAnswers.size(), 1u);
    model->setLeftoverCheckEnabled(true);
    bench.executor->runUntilIdle();
    ASSERT_EQ(notifier->permissionAnswers.size(), 1u);
    notifier->permissionAnswers.front()(false);
    // Read without running the executor, so the refusal is published within the answer itself.
    EXPECT_EQ(model->leftoverCheckNotificationsAllowed(), false);

    // This answer belongs to the question asked before the refusal. Letting it through would show
    // notifications as allowed just after the user said no.
    notifier->canNotifyAnswers.front()(true);
    EXPECT_EQ(model->leftoverCheckNotificationsAllowed(), false) << "the stale answer is dropped";

    model->refreshLeftoverCheckNotificationStatus();
    bench.executor->runUntilIdle();
    ASSERT_EQ(notifier->canNotifyAnswers.size(), 3u) << "the fresh refresh's question and the in-app run's";
    // Index 0 is the stale question answered above; 1 and 2 are the two still open.
    notifier->canNotifyAnswers[1](true);
    notifier->canNotifyAnswers[2](true);
    EXPECT_EQ(model->leftoverCheckNotificationsAllowed(), true);
    // Calling an answer leaves it in the list, so the lists must be emptied to let go of the runs
    // they hold.
    notifier->forgetQuestions();
}

TEST_F(AppModelLeftoverCheckTest, ARunAskedForDuringDiscoveryRunsOnceWhenItEnds) {
    ASSERT_TRUE(LeftoverCheckPreference::setEnabled(true, *bench.defaults));
    auto dependencies = bench.dependencies();
    dependencies.leftoverCheckScan = [this](const auto&, const auto&) {
        ++scans;
        return std::vector<OrphanGroup>{};
    };
    // The model is built here and not by makeModel, which would run discovery to its end before a
    // check could be asked for.
    auto model = std::make_unique<AppModel>(std::move(dependencies), bench.environment());

    model->runLeftoverCheckIfDue();
    // The second request joins the first, so one scan follows and not two.
    model->runLeftoverCheckIfDue();
    EXPECT_TRUE(AppModelTestAccess::leftoverCheckWaitingForDiscovery(*model));
    // Asking for a run does not bring up the permission question.
    EXPECT_EQ(bench.notifier->permissionRequests, 0);
    bench.executor->runUntilIdle();

    EXPECT_EQ(scans, 1);
    EXPECT_FALSE(AppModelTestAccess::leftoverCheckWaitingForDiscovery(*model));
    EXPECT_EQ(logLines(), std::vector<std::string>{"leftover-check: in-app check: nothingNew"});

    model->runLeftoverCheckIfDue();
    bench.executor->runUntilIdle();
    // The run that found nothing new still counts as a check, and the clock has not been moved
    // since, so the next request is not due.
    EXPECT_EQ(logLines().back(), "leftover-check: in-app check: notDue");
}

}  // namespace
}  // namespace corvanta
