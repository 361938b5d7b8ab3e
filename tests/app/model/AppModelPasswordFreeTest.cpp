/*
 * Exercises how the app model decides that protected items can be removed without a password: the
 * status and answer of the helper, Full Disk Access, the setup dialog, repair, and quitting to
 * reopen. Each test puts its fakes into the bench, makes a model from it, acts, and reads the
 * model's state back. Queued work runs only when a test drives the bench's executor, so a state
 * can be checked between the start of an action and its end. The fixture's shared values reach the
 * model through closures, which lets a test change an answer while the model lives.
 */
#include <gtest/gtest.h>

#include "app/model/RelaunchScript.h"
#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

namespace corvanta {
namespace {

using namespace std::chrono_literals;
using R = HelperReadiness;
using Status = LoginItemStatus;
using VersionAnswer = Result<std::string, PrivilegedRemovalError>;

// The administrator evidence is what makes the item count as protected in the selection and its
// advisory. Nothing is created on disk for it.
FileFinding protectedFinding(const std::string& id) {
    FileFinding made;
    made.id = id;
    made.url = FileURL::directory("/Applications/" + id + ".app");
    made.kind = FindingKind::application;
    made.confidence = FindingConfidence::safeToRemove;
    made.evidence.push_back({"E-" + id, EvidenceKind::requiresAdministrator, "Owned by root.", 0});
    return made;
}

class AppModelPasswordFreeTest : public ::testing::Test {
protected:
    // The closures hold copies of the shared pointers, so a later write such as *fullDiskAccess =
    // true reaches a model already made. Both hooks are overwritten at each call: a test with a
    // helperVersion of its own must call bench.makeModel() itself.
    void makeModel() {
        bench.passwordFree.fullDiskAccessProbe = [granted = fullDiskAccess] { return *granted; };
        bench.passwordFree.helperVersion = [answer = versionAnswer, asked = versionRequests] {
            ++*asked;
            return *answer;
        };
        // On a repeated call the new model is built before the assignment destroys the old one.
        model = bench.makeModel();
        // Finishes whatever the model queued on being made, so that a test counts and sees only
        // what it starts itself.
        bench.executor->runUntilIdle();
    }

    // Selects `count` protected items in a snapshot of their own.
    void selectProtectedItems(int count) {
        AnalysisSnapshot snapshot;
        std::set<std::string> ids;
        for (int i = 0; i < count; ++i) {
            snapshot.findings.push_back(protectedFinding("Item" + std::to_string(i)));
            ids.insert("Item" + std::to_string(i));
        }
        // Both the snapshot and the selection are replaced, not extended: selecting two items and
        // then one leaves one. The ids must match those of the findings.
        AppModelTestAccess::set(model->snapshot, snapshot);
        AppModelTestAccess::set(model->selectedFindingIDs, ids);
    }

    ModelTestBench bench;
    std::shared_ptr<bool> fullDiskAccess = std::make_shared<bool>(true);
    // Stands for the current version: where a removal requires the current one, "4" is accepted
    // and "3" is not.
    std::shared_ptr<VersionAnswer> versionAnswer = std::make_shared<VersionAnswer>(std::string("4"));
    std::shared_ptr<int> versionRequests = std::make_shared<int>(0);
    // Declared last and so destroyed first, while the bench and the shared values are still there.
    std::unique_ptr<AppModel> model;
};

// Two facts are kept apart: whether access is granted now, and whether it was at the run's first
// sample. Only the first follows a later grant, and the difference between them is what asks for a
// reopen.
TEST_F(AppModelPasswordFreeTest, FullDiskAccessGrantedWhileRunningNeedsAReopen) {
    *fullDiskAccess = false;
    bench.helperManager->currentStatus = Status::enabled;
    makeModel();
    model->refreshHelperReadiness();
    bench.executor->runUntilIdle();
    model->samplePendingHelperReadiness();
    EXPECT_EQ(AppModelTestAccess::fullDiskAccessAtLaunch(*model), false);
    EXPECT_FALSE(model->pendingPasswordFreeReady());

    *fullDiskAccess = true;
    model->samplePendingHelperReadiness();
    EXPECT_TRUE(model->fullDiskAccessGranted());
    EXPECT_EQ(AppModelTestAccess::fullDiskAccessAtLaunch(*model), false) << "only the first sample of a run counts";
    // Granted now but not at launch, true against false, makes the reopen the current step even
    // though the readiness passed in is ready.
    EXPECT_TRUE(model->passwordFreeSetup(R::ready).reopenNeeded);
    EXPECT_FALSE(model->pendingPasswordFreeReady());
    EXPECT_EQ(model->passwordFreeSetup(R::ready).currentStep(), PasswordFreeStep::reopen);
}

TEST_F(AppModelPasswordFreeTest, FullDiskAccessHeldAtLaunchWithAnAnsweringHelperIsReady) {
    bench.helperManager->currentStatus = Status::enabled;
    makeModel();
    model->refreshHelperReadiness();
    bench.executor->runUntilIdle();
    model->samplePendingHelperReadiness();

    EXPECT_EQ(model->helperResponds(), true);
    EXPECT_TRUE(model->pendingPasswordFreeReady());
    const PasswordFreeSetup setup = model->passwordFreeSetup(model->helperReadiness());
    EXPECT_FALSE(setup.reopenNeeded);
    // No current step means that nothing is left to set up.
    EXPECT_EQ(setup.currentStep(), std::nullopt);
    EXPECT_EQ(setup.appFolderName, "Applications");
    EXPECT_EQ(setup.backgroundSectionName, std::nullopt);
    // The model still holds the answer true, but a setup made for a helper awaiting approval
    // leaves it out: an answer has a meaning only for a ready helper.
    EXPECT_EQ(model->passwordFreeSetup(R::needsApproval).helperResponds, std::nullopt);
}

TEST_F(AppModelPasswordFreeTest, ProbeRunsOneAtATimeAndAFailureIsKeptUntilAReset) {
    bench.helperManager->currentStatus = Status::enabled;
    *versionAnswer = fail(PrivilegedRemovalError::helperIndeterminate("The privileged helper timed out."));
    makeModel();

    // The executor does not run between these two calls, so the second finds the first probe still
    // in flight and must not queue another. One waiting task here and one version request below
    // show it.
    model->refreshHelperReadiness();
    model->refreshHelperReadiness();
    EXPECT_TRUE(AppModelTestAccess::helperProbeInFlight(*model));
    EXPECT_EQ(bench.executor->waitingDetached(), 1U);
    EXPECT_EQ(bench.executor->detachedPriorities().back(), TaskPriority::unspecified);
    bench.executor->runUntilIdle();
    EXPECT_FALSE(AppModelTestAccess::helperProbeInFlight(*model));
    EXPECT_EQ(model->helperResponds(), false);
    EXPECT_EQ(*versionRequests, 1);

    *versionAnswer = std::string("4");
    // The helper would answer by now, but the stored false counts as a result. Only an empty
    // answer lets a refresh ask, which spares a failing helper a new request at every refresh.
    model->refreshHelperReadiness();
    EXPECT_EQ(bench.executor->waitingDetached(), 0U) << "a failure is kept like an answer";
    bench.executor->runUntilIdle();
    EXPECT_EQ(model->helperResponds(), false);
    EXPECT_EQ(*versionRequests, 1);

    model->samplePendingHelperReadiness();
    EXPECT_FALSE(model->pendingPasswordFreeReady());
    EXPECT_EQ(model->passwordFreeSetup(R::ready).currentStep(), PasswordFreeStep::repair);
    selectProtectedItems(1);
    EXPECT_EQ(model->adminRemovalAdvisory(),
              "1 protected item needs administrator rights. Password-free removal is not finished: Corvanta needs Full "
              "Disk Access. Finish setup to remove protected items without a password, or continue to use your "
              "password this time. Items stay recoverable in the Trash.");

    // Clears the stored failure and asks once more. That makes two requests in all, the failed one
    // and this one, and the refresh after it adds none.
    model->openHelperSetupInfo();  // a reset
    bench.executor->runUntilIdle();
    EXPECT_EQ(model->helperResponds(), true);
    model->refreshHelperReadiness();
    EXPECT_EQ(bench.executor->waitingDetached(), 0U) << "an answer is kept";
    EXPECT_EQ(*versionRequests, 2);
}

// A helper that does not answer counts as not answering at once; only the probe that follows setup
// or repair waits, half a second apart, for a socket that is not listening yet. While the command
// runs, its units may be written before its socket listens: the setup dialog's refresh then asks
// nothing.
TEST_F(AppModelPasswordFreeTest, ReadinessOfAHelperThatDoesNotAnswer) {
    const auto unreachable = [] { return VersionAnswer(fail(PrivilegedRemovalError::helperUnreachable("Connection refused."))); };
    // Runs while the fake registration is under way. The status already says enabled, so only the
    // model's knowledge of its running command can hold the refreshes back. Had they asked, the
    // request counts would exceed the 3 that the same case has without the dialog.
    const auto dialogRefreshes = [this] {
        bench.helperManager->currentStatus = Status::enabled;  // the units are written
        for (int tick = 0; tick < 3; ++tick) {
            model->refreshHelperReadiness();
            bench.executor->runUntilIdle();
        }
    };
    // Requests and waiting time belong together: the first try comes at once and each further one
    // 500 ms later. Listening after 3000 ms takes tries at 0, 500 and so on up to 3000, which is
    // 7. A helper that never listens uses up all tries in 7500 ms, which is 15 waits and 16 tries.
    const struct {
        const char* name;
        Status before;
        std::function<void(AppModel&)> act;
        std::optional<std::chrono::milliseconds> listensAfter;  // from the action; absent: never
        std::optional<bool> responds;
        int requests;
        std::chrono::milliseconds waited;
        std::function<void()> whileTheCommandRuns = {};
    } cases[] = {
        {"already set up, never answering", Status::enabled, [](AppModel& m) { m.refreshHelperReadiness(); },
         std::nullopt, false, 1, 0ms},
        {"set up, listening 3 s later", Status::notRegistered, [](AppModel& m) { m.installPrivilegedHelper(); },
         3000ms, true, 7, 3000ms},
        {"set up, never listening", Status::notRegistered, [](AppModel& m) { m.installPrivilegedHelper(); },
         std::nullopt, false, AppModel::helperProbeTries, 7500ms},
        {"repaired, listening 1 s later", Status::enabled, [](AppModel& m) { m.repairHelper(); }, 1000ms, true, 3,
         1000ms},
        {"set up, the dialog refreshing before the socket listens", Status::notRegistered,
         [](AppModel& m) { m.installPrivilegedHelper(); }, 1000ms, true, 3, 1000ms, dialogRefreshes},
        {"repaired, the dialog refreshing before the socket listens", Status::enabled,
         [](AppModel& m) { m.repairHelper(); }, 1000ms, true, 3, 1000ms, dialogRefreshes},
        {"set up, the dialog refreshing, never listening", Status::notRegistered,
         [](AppModel& m) { m.installPrivilegedHelper(); }, std::nullopt, false, AppModel::helperProbeTries, 7500ms,
         dialogRefreshes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.helperManager->currentStatus = c.before;
        bench.helperManager->whileRegistering = c.whileTheCommandRuns;
        // Empty until the action's start time is known, so the helper refuses everything while the
        // model is being made. Shared with the closure, which sees the time once it is set below.
        auto listening = std::make_shared<std::optional<std::chrono::nanoseconds>>();
        bench.passwordFree.helperVersion = [listening, unreachable, executor = bench.executor.get(),
                                            asked = versionRequests]() -> VersionAnswer {
            ++*asked;
            // A try at exactly the listening time is answered: with 1000 ms the tries at 0 and 500
            // are refused and the third succeeds.
            if (!*listening || executor->elapsed() < **listening) return unreachable();
            return std::string("4");
        };
        model = bench.makeModel();
        bench.executor->runUntilIdle();
        // Forgets what making the model may have found out, as a kept answer would stop the plain
        // refresh of the first case from asking. The request counter starts over for the same
        // reason.
        AppModelTestAccess::set(model->helperResponds, std::nullopt);
        *versionRequests = 0;
        // The cases share one executor whose clock runs on, so times are measured from here and
        // not from zero.
        const auto start = bench.executor->elapsed();
        if (c.listensAfter) *listening = start + *c.listensAfter;

        c.act(*model);
        bench.executor->runUntilIdle();
        // A delayed task is waiting only between two tries. Meanwhile the answer must stay empty:
        // a refusal published early would show a helper that is still starting as broken. The loop
        // ends with an answer or with the last try.
        while (bench.executor->waitingDelayed() > 0) {
            EXPECT_EQ(model->helperResponds(), std::nullopt) << "still checking";
            EXPECT_EQ(bench.executor->nextDelay(), 500ms);
            bench.executor->advance(500ms);
        }
        EXPECT_EQ(model->helperResponds(), c.responds);
        EXPECT_FALSE(AppModelTestAccess::helperProbeInFlight(*model));
        EXPECT_EQ(*versionRequests, c.requests);
        EXPECT_EQ(bench.executor->elapsed() - start, c.waited);

        // Kept over refreshes; one probe, without waits, per reset.
        for (int refresh = 0; refresh < 3; ++refresh) model->refreshHelperReadiness();
        bench.executor->runUntilIdle();
        EXPECT_EQ(*versionRequests, c.requests);
        // True only for a stored false, not for an empty optional. After a reset such a helper
        // gets one more request and no delayed retry, so 16 requests become 17.
        if (c.responds == false) {
            model->openHelperSetupInfo();
            bench.executor->runUntilIdle();
            EXPECT_EQ(bench.executor->waitingDelayed(), 0U);
            EXPECT_EQ(model->helperResponds(), false);
            EXPECT_EQ(*versionRequests, c.requests + 1);
        }
    }
}

TEST_F(AppModelPasswordFreeTest, AUserOutsideTheAdministratorsHasNoPasswordFreeRemoval) {
    bench.helperManager->currentStatus = Status::enabled;
    // Set before the model is made; the fixture's makeModel leaves this hook alone. It outweighs
    // the enabled status, which by itself would count as ready.
    bench.passwordFree.mayUseHelper = [] { return false; };
    makeModel();
    model->refreshHelperReadiness();
    model->samplePendingHelperReadiness();
    bench.executor->runUntilIdle();
    EXPECT_EQ(model->helperReadiness(), R::unavailable);
    EXPECT_EQ(model->pendingHelperReadiness(), R::unavailable);
    EXPECT_EQ(*versionRequests, 0) << "the helper is not even asked";
    EXPECT_FALSE(model->pendingPasswordFreeReady());
    EXPECT_EQ(model->passwordFreeSetup(model->helperReadiness()).settingsButtonTitle(), std::nullopt);
    selectProtectedItems(1);
    EXPECT_EQ(model->adminRemovalAdvisory(),
              "1 protected item needs administrator rights. macOS will ask for your administrator password to move "
              "it. It stays recoverable in the Trash.");

    // Empty until the callback runs, so the check below tells a refusal from a callback that never
    // came.
    std::optional<bool> ready;
    model->ensureHelperReadyForTrashAction(true, [&](bool answer) { ready = answer; });
    bench.executor->runUntilIdle();
    EXPECT_EQ(ready, false);
    // Neither the dialog nor a registration could help this user, so the action is refused without
    // either and the password remains the way.
    EXPECT_FALSE(model->pendingHelperSetupInfo());
    EXPECT_EQ(bench.helperManager->registerCalls, 0);
    EXPECT_EQ(*versionRequests, 0);
}

// The probe is queued while the helper is enabled, and the status changes before it runs. Its
// answer belongs to a state that has passed: it must neither be stored nor leave the probe marked
// as in flight.
TEST_F(AppModelPasswordFreeTest, AProbeAnswerIsDroppedWhenTheHelperIsNoLongerReady) {
    bench.helperManager->currentStatus = Status::enabled;
    makeModel();
    model->refreshHelperReadiness();
    bench.helperManager->currentStatus = Status::requiresApproval;
    model->refreshHelperReadiness();
    bench.executor->runUntilIdle();
    EXPECT_EQ(model->helperResponds(), std::nullopt);
    EXPECT_FALSE(AppModelTestAccess::helperProbeInFlight(*model));
}

TEST_F(AppModelPasswordFreeTest, AdvisoryFollowsTheSelectionAndTheSampledReadiness) {
    bench.helperManager->currentStatus = Status::notRegistered;
    makeModel();
    EXPECT_EQ(model->adminRemovalAdvisory(), std::nullopt);

    selectProtectedItems(2);
    // The advisory reads the sampled readiness, not the live status, so each change of status
    // needs a new sample before the text can follow it.
    model->samplePendingHelperReadiness();
    EXPECT_EQ(model->selectionAdminCount(), 2);
    EXPECT_EQ(model->adminRemovalAdvisory(),
              "2 protected items need administrator rights. Set up a one-time approval so future protected removals "
              "need no password, or continue to use your password this time. Items stay recoverable in the Trash.");

    // An unknown status offers no setup, only the password, in the same words as for a user who
    // may not use the helper.
    bench.helperManager->currentStatus = Status::unknown;
    selectProtectedItems(1);
    model->samplePendingHelperReadiness();
    EXPECT_EQ(model->adminRemovalAdvisory(),
              "1 protected item needs administrator rights. macOS will ask for your administrator password to move "
              "it. It stays recoverable in the Trash.");
}

// The dialog opens where the user has a step left to take, an approval or Full Disk Access. A
// refused registration or an unsuitable version ends in a plain no.
TEST_F(AppModelPasswordFreeTest, ReadinessBeforeATrashAction) {
    struct ReadyCase {
        const char* name;
        Status status;
        // Matters only for a helper that is not registered; the other rows expect no registration
        // call.
        Result<R, LoginItemError> registerAnswer;
        bool fullDiskAccess;
        VersionAnswer version;
        // When false, a helper that gives no version still counts as ready, as the last row shows.
        bool requireCurrentVersion;
        bool expected;
        bool dialog;
        int registerCalls;
    };
    const LoginItemError refused{"Denied."};
    const ReadyCase cases[] = {
        {"awaiting approval", Status::requiresApproval, R::ready, true, std::string("4"), false, false, true, 0},
        {"registered, awaiting approval", Status::notRegistered, R::needsApproval, true, std::string("4"), false, false,
         true, 1},
        {"registration refused", Status::notRegistered, fail(refused), true, std::string("4"), false, false, false, 1},
        {"registered and ready", Status::notRegistered, R::ready, true, std::string("4"), false, true, false, 1},
        {"ready without Full Disk Access", Status::enabled, R::ready, false, std::string("4"), false, false, true, 0},
        {"current version", Status::enabled, R::ready, true, std::string("4"), true, true, false, 0},
        {"another version", Status::enabled, R::ready, true, std::string("3"), true, false, false, 0},
        {"no version answer", Status::enabled, R::ready, true,
         fail(PrivilegedRemovalError::helperUnreachable("No helper.")), true, false, false, 0},
        {"version not required", Status::enabled, R::ready, true,
         fail(PrivilegedRemovalError::helperUnreachable("No helper.")), false, true, false, 0},
    };
    for (const ReadyCase& c : cases) {
        SCOPED_TRACE(c.name);
        bench.helperManager->currentStatus = c.status;
        bench.helperManager->registerAnswer = c.registerAnswer;
        bench.helperManager->registerCalls = 0;
        *fullDiskAccess = c.fullDiskAccess;
        *versionAnswer = c.version;
        // A new model per case also takes a new first sample of Full Disk Access. With one model
        // for all, the case without access would leave every later one in need of a reopen.
        makeModel();

        std::optional<bool> ready;
        model->ensureHelperReadyForTrashAction(c.requireCurrentVersion, [&](bool answer) { ready = answer; });
        bench.executor->runUntilIdle();
        EXPECT_EQ(ready, c.expected);
        EXPECT_FALSE(model->isWorking());
        EXPECT_EQ(model->pendingHelperSetupInfo(), c.dialog);
        EXPECT_EQ(bench.helperManager->registerCalls, c.registerCalls);
    }
}

TEST_F(AppModelPasswordFreeTest, InstallShowsTheSetupOrSaysWhyNot) {
    makeModel();
    // Seeded so that the check below shows the setup dialog taking the confirmation's place.
    AppModelTestAccess::set(model->pendingTrashConfirmation, true);
    model->installPrivilegedHelper();
    bench.executor->runUntilIdle();
    EXPECT_EQ(model->pendingHelperReadiness(), R::ready);
    EXPECT_TRUE(model->pendingHelperSetupInfo());
    EXPECT_FALSE(model->pendingTrashConfirmation());
    EXPECT_EQ(model->helperReadiness(), R::ready);

    bench.helperManager->currentStatus = Status::notRegistered;
    // The error's message ends up in parentheses after the general advice.
    bench.helperManager->registerAnswer = fail(LoginItemError{"The administrator prompt was cancelled.", true});
    makeModel();
    model->installPrivilegedHelper();
    bench.executor->runUntilIdle();
    EXPECT_EQ(model->pendingHelperReadiness(), R::unavailable);
    EXPECT_FALSE(model->pendingHelperSetupInfo());
    EXPECT_EQ(model->helperSetupError(),
              "Password-free setup could not be completed. Keep Corvanta in your Applications folder and try again. "
              "You can still remove protected items with your administrator password. (The administrator prompt was "
              "cancelled.)");

    // The registration still fails as above, but the status afterwards decides: a helper that now
    // awaits approval opens the setup and shows no error.
    bench.helperManager->statusAfterRefusal = Status::requiresApproval;
    makeModel();
    model->installPrivilegedHelper();
    bench.executor->runUntilIdle();
    EXPECT_EQ(model->pendingHelperReadiness(), R::needsApproval);
    EXPECT_TRUE(model->pendingHelperSetupInfo());
    EXPECT_EQ(model->helperSetupError(), std::nullopt);
}

// Installing leaves a switched-off job alone; the switch-on step switches it on.
TEST_F(AppModelPasswordFreeTest, SwitchOnRegistersASwitchedOffHelperAgain) {
    bench.helperManager->currentStatus = Status::requiresApproval;
    makeModel();
    model->installPrivilegedHelper();
    bench.executor->runUntilIdle();
    EXPECT_EQ(bench.helperManager->registerCalls, 0);
    EXPECT_EQ(model->helperReadiness(), R::needsApproval);

    // A dismissed prompt leaves it off, and the setup open.
    bench.helperManager->registerAnswer = fail(LoginItemError{"The administrator prompt was cancelled.", true});
    model->switchOnPrivilegedHelper();
    bench.executor->runUntilIdle();
    EXPECT_EQ(bench.helperManager->registerCalls, 1);
    EXPECT_EQ(model->helperReadiness(), R::needsApproval);
    EXPECT_TRUE(model->pendingHelperSetupInfo());
    EXPECT_EQ(model->helperSetupError(), std::nullopt);

    bench.helperManager->registerAnswer = R::ready;
    model->switchOnPrivilegedHelper();
    bench.executor->runUntilIdle();
    EXPECT_EQ(bench.helperManager->registerCalls, 2);
    EXPECT_EQ(model->helperReadiness(), R::ready);
}

TEST_F(AppModelPasswordFreeTest, RepairAsksOnceAndTheAnswerWaitsForTheSocket) {
    bench.helperManager->currentStatus = Status::enabled;
    int unreachable = 2;
    bench.passwordFree.helperVersion = [&]() -> VersionAnswer {
        // The counter goes 2, 1, 0: two refusals, then answers from there on.
        if (unreachable-- > 0) return fail(PrivilegedRemovalError::helperUnreachable("Connection refused."));
        return std::string("4");
    };
    model = bench.makeModel();
    bench.executor->runUntilIdle();
    // An old failure, so that the empty answer after the repair shows it was cleared and not
    // merely never set.
    AppModelTestAccess::set(model->helperResponds, false);

    model->repairHelper();
    EXPECT_TRUE(model->isWorking());
    bench.executor->runUntilIdle();
    EXPECT_FALSE(model->isWorking());
    // One combined call, not an unregistration followed by a registration.
    EXPECT_EQ(bench.helperManager->reregisterCalls, 1);
    EXPECT_EQ(bench.helperManager->unregisterCalls, 0);
    EXPECT_EQ(bench.helperManager->registerCalls, 0);
    EXPECT_EQ(model->helperResponds(), std::nullopt) << "not yet answered, not failed";
    bench.executor->advance(1s);
    EXPECT_EQ(model->helperResponds(), true);
    EXPECT_EQ(model->helperSetupError(), std::nullopt);
}

TEST_F(AppModelPasswordFreeTest, ARepairThatFailsSaysWhy) {
    const std::string notRemoved =
        "The helper could not be removed for repair. You can still remove protected items with your administrator "
        "password. (The administrator prompt was cancelled.)";
    const std::string notReinstalled =
        "The helper could not be reinstalled yet. Wait a moment, then choose Install Helper. You can still remove "
        "protected items with your administrator password.";
    const std::string rmRefusal = "/bin/rm: cannot remove '/etc/systemd/system/com.dwo.corvanta.helper.socket': "
                                  "Read-only file system";
    struct RepairCase {
        const char* name;
        Status before;
        Result<R, LoginItemError> answer;
        std::optional<Status> statusAfterRefusal;
        std::string error;
    };
    // The status left behind does not choose the message. Two rows end unregistered, yet only the
    // one whose error has its third field set says that the reinstallation failed; the other says
    // that the removal did. The reinstallation message leaves out the error's own text, and a
    // successful answer of notInstalled leads to it too.
    const RepairCase cases[] = {
        {"prompt dismissed, nothing removed", Status::enabled,
         fail(LoginItemError{"The administrator prompt was cancelled.", true}), std::nullopt, notRemoved},
        {"from a helper that was not registered", Status::notRegistered,
         fail(LoginItemError{"The administrator prompt was cancelled.", true}), std::nullopt, notRemoved},
        {"failed, leaving it unregistered", Status::enabled,
         fail(LoginItemError{"The administrator prompt was cancelled.", true}), Status::notRegistered, notRemoved},
        {"the removal refused", Status::enabled, fail(LoginItemError{rmRefusal}), std::nullopt,
         "The helper could not be removed for repair. You can still remove protected items with your administrator "
         "password. (" + rmRefusal + ")"},
        {"removed, its installation refused", Status::enabled,
         fail(LoginItemError{"Unit com.dwo.corvanta.helper.socket has a bad unit file setting.", false, true}),
         Status::notRegistered, notReinstalled},
        {"repaired, yet not registered afterwards", Status::enabled, R::notInstalled, std::nullopt, notReinstalled},
    };
    for (const RepairCase& c : cases) {
        SCOPED_TRACE(c.name);
        bench.helperManager->currentStatus = c.before;
        bench.helperManager->reregisterAnswer = c.answer;
        // Assigned in every case, also when empty, so that no case inherits the status of the one
        // before.
        bench.helperManager->statusAfterRefusal = c.statusAfterRefusal;
        makeModel();
        model->repairHelper();
        bench.executor->runUntilIdle();
        EXPECT_EQ(model->helperSetupError(), c.error);
    }
}

TEST_F(AppModelPasswordFreeTest, ARepairEndingAfterTheModelChangesNothing) {
    bench.helperManager->currentStatus = Status::enabled;
    makeModel();
    model->repairHelper();
    // The repair has been started but not finished. It still runs, exactly once, and its
    // completion must not touch the destroyed model.
    model.reset();
    bench.executor->runUntilIdle();
    EXPECT_EQ(bench.helperManager->reregisterCalls, 1);
}

TEST_F(AppModelPasswordFreeTest, OpeningTheSetupProbesAgain) {
    bench.helperManager->currentStatus = Status::enabled;
    makeModel();
    // A stored failure would keep a refresh from asking, so the probe in flight below shows that
    // opening the setup clears it first.
    AppModelTestAccess::set(model->helperResponds, false);
    AppModelTestAccess::set(model->pendingTrashConfirmation, true);
    AppModelTestAccess::set(model->helperSetupError, "Old.");

    model->openHelperSetupInfo();
    EXPECT_EQ(model->helperSetupError(), std::nullopt);
    EXPECT_TRUE(AppModelTestAccess::helperProbeInFlight(*model));
    EXPECT_FALSE(model->pendingTrashConfirmation());
    EXPECT_TRUE(model->pendingHelperSetupInfo());
    bench.executor->runUntilIdle();
    EXPECT_EQ(model->helperResponds(), true);
}

TEST_F(AppModelPasswordFreeTest, QuitAndReopenStartsTheScriptThenQuits) {
    std::vector<std::vector<std::string>> started;
    int terminations = 0;
    bool startSucceeds = false;
    bench.passwordFree.startDetached = [&](const std::vector<std::string>& argv) -> Result<Done, Errno> {
        // Recorded before the outcome is decided, so the failed attempt counts too: two entries in
        // all, the second being the one that succeeded.
        started.push_back(argv);
        if (!startSucceeds) return fail(Errno{ENOENT});
        return Done{};
    };
    bench.passwordFree.terminateApplication = [&] { ++terminations; };
    makeModel();

    // The script has to start before the application ends, since nothing would reopen it
    // otherwise. A failed start therefore leaves it running.
    model->quitAndReopen();
    EXPECT_EQ(terminations, 0) << "Corvanta keeps running when the script cannot start";
    startSucceeds = true;
    model->quitAndReopen();
    EXPECT_EQ(terminations, 1);
    ASSERT_EQ(started.size(), 2U);
    EXPECT_EQ(started[1], relaunchCommand(4321, "/Applications/Corvanta.app/Contents/MacOS/Corvanta"));
}

}  // namespace
}  // namespace corvanta
