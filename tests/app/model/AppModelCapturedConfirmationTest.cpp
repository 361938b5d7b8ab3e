/*
 * Holds each confirmation dialog of AppModel to one rule: it shows and does what it was opened
 * with, whatever changes behind it. confirmations() and changes() are tables of closures, and the
 * first test runs each pair of them on a fresh Scene, which owns the bench and the model and reads
 * effects back from history records, the delete result and the recorded commands. Control goes
 * from open to change to confirm, and the executor then carries out the work; a removal also needs
 * its 750 ms delay to pass. The later tests cover repeated presses, a removal still running, a
 * skipped bulk step and cancelling.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "kit/trash/LeftoverRowText.h"
#include "platform/foundation/Uuid.h"
#include "testing/BundleBuilder.h"
#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/modelkit/AppModelTestAccess.h"
#include "tests/app/modelkit/OwnerlessAgent.h"

namespace corvanta {
namespace {

using namespace std::chrono_literals;
using Section = AppModel::Section;
namespace fs = std::filesystem;

// Alpha analysed with its bundle, a preference and a protected launch daemon, installed as the
// cask "alpha"; Beta installed beside it.
struct Scene {
    // The members below are initialised before this body runs, so bundles and findings already
    // exist when the fakes are filled. Beta gets no findings of its own, so its analysis ends with
    // no related files.
    Scene() {
        bench.discovery->applications = {alpha, beta};
        AnalysisSnapshot alphaSnapshot = bench.analyzer->analyze(alpha);
        alphaSnapshot.findings = {preference, alphaBundle, daemon};
        bench.analyzer->snapshots[alpha.url.path] = alphaSnapshot;
        model = bench.makeModel();
        bench.executor->runUntilIdle();
    }

    InstalledApplication bundle(const std::string& name) const { return bundledApplication(bench, name); }

    // Each finding gets a fresh id, so a test has to take ids from the scene's own members and
    // can't spell them out.
    FileFinding userFile(const std::string& name) const {
        return userPreferenceFinding(bench, name, makeUuidString());
    }

    FileFinding bundleFinding() const {
        FileFinding finding;
        finding.id = makeUuidString();
        finding.url = alpha.url;
        finding.kind = FindingKind::application;
        finding.confidence = FindingConfidence::safeToRemove;
        // Taken from alpha.url while the scene is being built, so alpha has to be initialised
        // before the finding.
        finding.diskIdentity = DiskIdentity::current(finding.url);
        return finding;
    }

    static FileFinding protectedDaemon() {
        FileFinding finding;
        finding.id = makeUuidString();
        finding.url = FileURL::file("/Library/LaunchDaemons/com.example.Alpha.plist");
        finding.kind = FindingKind::launchDaemon;
        // Below safeToRemove, so a bulk pass doesn't tick the daemon; it only takes part where a
        // test ticks it.
        finding.confidence = FindingConfidence::probablyLeftover;
        // This evidence is what brings up the administrator advisory once the finding is ticked.
        finding.evidence.push_back(MatchEvidence{makeUuidString(), EvidenceKind::requiresAdministrator, "root", 0});
        return finding;
    }

    // Order matters: presenting clears the ticks, so token and ids are planted after the drain.
    // The false keeps the review from ticking anything itself, and an empty list therefore leaves
    // nothing ticked, as the reset case needs.
    void showAlphaWith(const std::vector<FileFinding>& ticked) {
        model->presentForReview(alpha.url, false);
        bench.executor->runUntilIdle();
        AppModelTestAccess::set(model->homebrewCaskToken, "alpha");
        std::set<std::string> ids;
        for (const auto& finding : ticked) ids.insert(finding.id);
        AppModelTestAccess::set(model->selectedFindingIDs, ids);
    }

    // A file in the home Trash that knows where it came from.
    LeftoverRow trashRow(const std::string& name) const {
        LeftoverRow row;
        // Uses the resolved form of the Trash folder's path, because the tests compare row paths
        // with the paths in the delete report as plain strings.
        row.path = *TrashLocator::resolvedRealPath(bench.trashFolder()) + "/" + name;
        row.name = name;
        row.sizeBytes = 1;
        row.originalLocation = bench.home.path() + "/Documents/" + name;
        fs::create_directories(fs::path(row.path.str()).parent_path());
        std::ofstream(row.path.str()) << "x";
        return row;
    }

    // A login agent whose application is gone, listed by the background item records.
    FileFinding ownerlessAgentFinding(const std::string& label) const {
        // Replaces whatever records the fake held. The label goes into both the record and the
        // plist path, so the two describe the same agent.
        bench.backgroundItems->records = {ownerlessAgent(label)};
        bench.backgroundItems->status = {BackgroundItemStoreStatus::Parsed{.version = 2, .filesParsed = 1}};
        FileFinding agent;
        agent.id = makeUuidString();
        agent.url = FileURL::file(bench.home.path() + "/Library/LaunchAgents/" + label + ".plist");
        agent.kind = FindingKind::backgroundItem;
        return agent;
    }

    // The paths the shown delete result deleted: a second run over them would find them gone.
    std::multiset<std::string> deletedPaths() const {
        std::multiset<std::string> paths;
        // No result on screen counts as nothing deleted, which differs from the opened rows and so
        // fails the comparison.
        if (!model->deleteResult()) return paths;
        for (const auto& outcome : model->deleteResult()->report.outcomes) {
            if (outcome.kind == ItemOutcome::Kind::deleted) paths.insert(outcome.path);
        }
        return paths;
    }

    // The launchd jobs switched off, once per run.
    std::multiset<std::string> disabledJobs() const {
        // A multiset, so switching off the same job twice leaves two entries and no longer equals
        // the single job the dialog was opened for.
        std::multiset<std::string> jobs;
        for (const auto& call : bench.commandRunner->calls()) {
            if (call.path == "/bin/launchctl" && call.arguments.size() == 2 && call.arguments.front() == "disable")
                jobs.insert(call.arguments.back());
        }
        return jobs;
    }

    // Collects over the whole history, so a caller interested in one confirmation has to subtract
    // what was there before it.
    std::set<FileURL> submittedURLs() const {
        std::set<FileURL> urls;
        for (const auto& record : model->historyRecords()) {
            for (const auto& operation : record.operations) urls.insert(operation.originalURL);
        }
        return urls;
    }

    // Homebrew runs asked for: the calls of the first brew tried (each run may try every brew there is).
    std::size_t brewUninstalls() const {
        std::optional<std::string> first;
        std::size_t runs = 0;
        for (const auto& call : bench.commandRunner->calls()) {
            if (!call.path.ends_with("/brew") || call.arguments.empty() || call.arguments.front() != "uninstall") continue;
            // With brews A and B, two runs can record A, B, A, B: the first is A and the count is
            // 2, where counting each call would give 4.
            if (!first) first = call.path;
            if (call.path == *first) ++runs;
        }
        return runs;
    }

    // The cask token is the last argument, as in "brew uninstall --cask alpha". A set is enough
    // here, since it answers which casks were touched and brewUninstalls how often.
    std::set<std::string> brewTokens() const {
        std::set<std::string> tokens;
        for (const auto& call : bench.commandRunner->calls()) {
            if (call.path.ends_with("/brew") && !call.arguments.empty() && call.arguments.front() == "uninstall")
                tokens.insert(call.arguments.back());
        }
        return tokens;
    }

    // The declaration order is needed: the initialisers below use the bench, bundleFinding reads
    // alpha, and the model, declared after them, is destroyed before the bench it works on.
    ModelTestBench bench;
    InstalledApplication alpha = bundle("Alpha");
    InstalledApplication beta = bundle("Beta");
    FileFinding preference = userFile("alpha.plist");
    FileFinding alphaBundle = bundleFinding();
    FileFinding daemon = protectedDaemon();
    std::unique_ptr<AppModel> model;
    // What a Trash manager or background item dialog was opened for.
    std::multiset<std::string> openedFor;
};

// The target launchctl expects for a job in the user's session, for example
// gui/501/com.acme.syncagent for user id 501.
std::string launchdJob(const std::string& label) { return "gui/" + std::to_string(::getuid()) + "/" + label; }

std::string rowNames(const std::vector<LeftoverRow>& rows) {
    std::string names;
    // The separator closes each name, as in "Old.txt;Older.txt;", so a missing, added or reordered
    // row changes the text that is compared.
    for (const auto& row : rows) names += row.name.str() + ";";
    return names;
}

std::set<FileURL> urlsOf(const std::vector<FileFinding>& findings) {
    std::set<FileURL> urls;
    for (const auto& finding : findings) urls.insert(finding.url);
    return urls;
}

// What an open confirmation shows: its message and, for the Move-to-Trash dialog, the advisory.
struct Confirmation {
    const char* name;
    // Opens the dialog and answers the text it shows.
    std::function<std::string(Scene&)> open;
    std::function<void(Scene&)> confirm;
    // For the Trash manager's and the background item's dialogs: the text shown now, and what
    // confirming acted on, each time it acted.
    std::function<std::string(const AppModel&)> text = nullptr;
    // Null for the first five dialogs, which the tests judge by history records or brew calls. An
    // entry that sets it also has to set text and fill openedFor while opening.
    std::function<std::multiset<std::string>(const Scene&)> acted = nullptr;
};

// A missing advisory is written out, so one that appears or vanishes behind the dialog changes the
// compared text too.
std::string trashTexts(const AppModel& model) {
    return model.trashConfirmationMessage() + " | " + model.adminRemovalAdvisory().value_or("no advisory");
}

const std::vector<Confirmation>& confirmations() {
    // Built once and shared by the tests. The closures capture nothing and work only on the Scene
    // passed in, so no run can influence the next.
    static const std::vector<Confirmation> all{
        {"Move to Trash",
         [](Scene& scene) {
             scene.showAlphaWith({scene.preference, scene.alphaBundle});
             scene.model->requestTrashConfirmation();
             return trashTexts(*scene.model);
         },
         [](Scene& scene) { scene.model->confirmTrash(); }},
        {"administrator advisory",
         [](Scene& scene) {
             scene.showAlphaWith({scene.preference, scene.daemon});
             scene.model->requestTrashConfirmation();
             // Without the advisory this entry would only repeat the one before it.
             EXPECT_TRUE(scene.model->adminRemovalAdvisory().has_value());
             return trashTexts(*scene.model);
         },
         [](Scene& scene) { scene.model->confirmTrash(); }},
        {"reset",
         [](Scene& scene) {
             // Nothing is ticked because a reset finds its own targets; the test compares with
             // resetToDefaultsTargets and not with the selection.
             scene.showAlphaWith({});
             scene.model->requestResetToDefaults();
             return scene.model->resetConfirmationMessage();
         },
         [](Scene& scene) { scene.model->confirmResetToDefaults(); }},
        {"Homebrew reconcile",
         [](Scene& scene) {
             // The offer has to be earned first: removing the bundle of an application with a cask
             // token brings it up once the delay has passed. The scene therefore already has a
             // history record when this dialog opens.
             scene.showAlphaWith({scene.preference, scene.alphaBundle});
             scene.model->requestTrashConfirmation();
             scene.model->confirmTrash();
             scene.bench.executor->advance(750ms);
             scene.model->requestHomebrewReconcile();
             return scene.model->homebrewReconcileConfirmationMessage();
         },
         [](Scene& scene) { scene.model->confirmHomebrewReconcile(); }},
        {"bulk step",
         [](Scene& scene) {
             scene.model->startBulkReview({scene.alpha.url, scene.beta.url});
             // The pass ticks only after its analysis, so the drain has to come before the
             // confirmation is requested; otherwise it would open over an empty selection.
             scene.bench.executor->runUntilIdle();
             scene.model->requestTrashConfirmation();
             return trashTexts(*scene.model);
         },
         [](Scene& scene) { scene.model->confirmTrash(); }},
        {"delete",
         [](Scene& scene) {
             const std::vector<LeftoverRow> rows{scene.trashRow("Old.txt"), scene.trashRow("Older.txt")};
             scene.openedFor = {rows[0].path.str(), rows[1].path.str()};
             scene.model->requestDelete(rows);
             return scene.model->deleteConfirmationMessage() + rowNames(scene.model->rowsToDelete());
         },
         [](Scene& scene) { scene.model->confirmDelete(); },
         [](const AppModel& model) { return model.deleteConfirmationMessage() + rowNames(model.rowsToDelete()); },
         [](const Scene& scene) { return scene.deletedPaths(); }},
        {"Force Empty",
         [](Scene& scene) {
             const LeftoverRow locked = scene.trashRow("Locked.txt");
             scene.openedFor = {locked.path.str()};
             // Planted directly, so the dialog opens over a locked row without an earlier failed
             // deletion.
             AppModelTestAccess::pendingForceEmptyRows(*scene.model) = {locked};
             scene.model->requestForceEmpty();
             return rowNames(scene.model->rowsToForceEmpty());
         },
         [](Scene& scene) { scene.model->confirmForceEmpty(); },
         [](const AppModel& model) { return rowNames(model.rowsToForceEmpty()); },
         [](const Scene& scene) { return scene.deletedPaths(); }},
        {"turn off",
         [](Scene& scene) {
             // Holds the launchd target and not the label alone, since it is compared with the
             // last argument of the launchctl call.
             scene.openedFor = {launchdJob("com.acme.syncagent")};
             scene.model->requestNeutralizeBackgroundItem(scene.ownerlessAgentFinding("com.acme.syncagent"));
             return scene.model->neutralizeConfirmationMessage();
         },
         [](Scene& scene) { scene.model->confirmNeutralizeBackgroundItem(); },
         [](const AppModel& model) { return model.neutralizeConfirmationMessage(); },
         [](const Scene& scene) { return scene.disabledJobs(); }},
    };
    return all;
}

struct Change {
    const char* name;
    std::function<void(Scene&)> apply;
};

const std::vector<Change>& changes() {
    static const std::vector<Change> all{
        {"selection from the model", [](Scene& scene) { AppModelTestAccess::set(scene.model->selectedFindingIDs, {scene.preference.id}); }},
        {"offer from the model",
         [](Scene& scene) {
             // Token and offer both change to the other cask, so a dialog that reads either of
             // them late would name or uninstall beta.
             AppModelTestAccess::set(scene.model->homebrewCaskToken, "beta");
             AppModelTestAccess::set(scene.model->homebrewReconcileOffer, HomebrewReconcileOffer{"beta", "Beta"});
         }},
        {"view from the model",
         [](Scene& scene) {
             AppModelTestAccess::set(scene.model->selectedSection, Section::orphans);
             scene.model->showOrphanResults();
         }},
        {"bulk step skipped from the model", [](Scene& scene) { scene.model->bulkAdvance(); }},
        {"review hand-off", [](Scene& scene) { scene.model->presentForReview(scene.beta.url, true); }},
        {"notification hand-off", [](Scene& scene) { scene.model->openPossibleOrphansFromLeftoverCheck(); }},
        {"locked rows and background item from the model",
         [](Scene& scene) {
             // Replaces both things a Trash manager or background item dialog could wrongly read
             // late: the rows waiting for Force Empty and the finding waiting to be switched off.
             AppModelTestAccess::pendingForceEmptyRows(*scene.model) = {scene.trashRow("Other.txt")};
             FileFinding other = scene.bundleFinding();
             other.kind = FindingKind::backgroundItem;
             AppModelTestAccess::set(scene.model->pendingNeutralizeFinding, other);
         }},
    };
    return all;
}

// Whatever changes while a confirmation is open, it shows the text it opened with and confirming
// does what that text said.
TEST(AppModelCapturedConfirmationTest, TheTextAndTheActionStayWhatTheConfirmationOpenedWith) {
    // Eight confirmations times seven changes make 56 runs, each with its own Scene, so no change
    // leaks into the next pair.
    for (const auto& confirmation : confirmations()) {
        for (const auto& change : changes()) {
            SCOPED_TRACE(std::string(confirmation.name) + ", " + change.name);
            Scene scene;
            const std::string opened = confirmation.open(scene);
            // The name also picks the branches below, so renaming an entry in the table means
            // changing these comparisons with it.
            const std::string kind = confirmation.name;
            const auto submittedBefore = scene.submittedURLs();
            // What the dialog acts on: the ticked findings, or the reset's own.
            std::set<FileURL> expected;
            if (kind == "reset") {
                // Read before the change is applied. Afterwards the model may hold another
                // selection or view, and the expectation would follow the very change it is meant
                // to catch.
                expected = urlsOf(scene.model->resetToDefaultsTargets());
            } else if (kind != "Homebrew reconcile") {
                expected = urlsOf(scene.model->selectedFindings());
            }

            change.apply(scene);
            // Asks for the text again after the change: it must equal the opening text word for
            // word.
            EXPECT_EQ(opened, confirmation.text                ? confirmation.text(*scene.model)
                              : kind == "reset"                ? scene.model->resetConfirmationMessage()
                              : kind == "Homebrew reconcile" ? scene.model->homebrewReconcileConfirmationMessage()
                                                             : trashTexts(*scene.model));
            confirmation.confirm(scene);
            // First lets the removal's delay pass, then runs whatever that set off.
            scene.bench.executor->advance(750ms);
            scene.bench.executor->runUntilIdle();

            if (confirmation.acted) {
                EXPECT_EQ(confirmation.acted(scene), scene.openedFor);
            } else if (kind == "Homebrew reconcile") {
                // The message quotes the command, and the brew call must name the same cask, even
                // after the change has put an offer for beta in its place.
                EXPECT_NE(opened.find("“brew uninstall --cask alpha”"), std::string::npos) << opened;
                EXPECT_EQ(scene.brewTokens(), std::set<std::string>{"alpha"});
            } else {
                std::set<FileURL> submitted;
                for (const auto& url : scene.submittedURLs()) {
                    if (!submittedBefore.contains(url)) submitted.insert(url);
                }
                EXPECT_EQ(submitted, expected);
                // Ties the count in the text to what was submitted: with the preference and the
                // bundle ticked, the dialog has to say "2 items".
                EXPECT_NE(opened.find(countLabel(static_cast<std::int64_t>(expected.size()),
                                                 kind == "reset" ? "settings & support file" : "item")),
                          std::string::npos)
                    << opened;
            }
            // A held hand-off is presented once the confirmation, its work and every card it left
            // are over.
            if (std::string(change.name).ends_with("hand-off")) {
                EXPECT_TRUE(scene.model->queuedHandoff().has_value());
                EXPECT_TRUE(scene.model->activeNotice().has_value());
                // Closing one card can bring up the next, so they are closed one by one with a
                // drain after each. The bound ends the loop if a notice keeps coming back, and the
                // check below then fails instead of hanging.
                for (int card = 0; card < int(noticeCount) && scene.model->activeNotice(); ++card) {
                    scene.model->dismissNotice(*scene.model->activeNotice());
                    scene.bench.executor->runUntilIdle();
                }
            }
            // Holds for the other changes as well, which must not leave anything queued.
            EXPECT_FALSE(scene.model->queuedHandoff().has_value());
            if (std::string(change.name) == "review hand-off") {
                EXPECT_EQ(scene.model->selectedApplicationID(), scene.beta.url);
            }
            if (std::string(change.name) == "notification hand-off") {
                EXPECT_EQ(scene.model->selectedSection(), Section::orphans);
            }
        }
    }
}

// Two presses that reach a dialog before the window has taken it away run what it confirms once,
// and a press after its work is done runs nothing more.
TEST(AppModelCapturedConfirmationTest, EachConfirmationActsOnce) {
    for (const auto& confirmation : confirmations()) {
        SCOPED_TRACE(confirmation.name);
        Scene scene;
        confirmation.open(scene);
        // Taken after opening, because opening the Homebrew dialog has already made a removal and
        // its record.
        const auto recordsBefore = scene.model->historyRecords().size();
        const auto brewBefore = scene.brewUninstalls();

        confirmation.confirm(scene);
        // Nothing is drained between the two presses, so the first one has to use up the
        // confirmation at once and not only when its work is done.
        confirmation.confirm(scene);
        scene.bench.executor->advance(750ms);
        scene.bench.executor->runUntilIdle();
        confirmation.confirm(scene);
        scene.bench.executor->advance(750ms);
        scene.bench.executor->runUntilIdle();

        if (confirmation.acted) {
            EXPECT_EQ(confirmation.acted(scene), scene.openedFor);
            continue;
        }
        const bool homebrew = std::string(confirmation.name) == "Homebrew reconcile";
        // A removal or reset adds exactly one record and no brew run; the Homebrew dialog adds one
        // brew run and no record.
        EXPECT_EQ(scene.model->historyRecords().size(), recordsBefore + (homebrew ? 0 : 1));
        EXPECT_EQ(scene.brewUninstalls(), brewBefore + (homebrew ? 1 : 0));
    }

    Scene scene;
    // Leaves one record in the history, so that clearing has something to remove.
    scene.showAlphaWith({scene.preference});
    scene.model->requestTrashConfirmation();
    scene.model->confirmTrash();
    scene.bench.executor->advance(750ms);
    scene.model->requestClearHistory();
    ASSERT_TRUE(scene.model->pendingClearHistoryConfirmation());
    scene.model->confirmClearHistory();
    scene.bench.executor->runUntilIdle();
    EXPECT_TRUE(scene.model->historyRecords().empty());
    // A record that arrives between the two presses stays.
    scene.showAlphaWith({scene.alphaBundle});
    scene.model->requestTrashConfirmation();
    scene.model->confirmTrash();
    scene.bench.executor->advance(750ms);
    // No dialog was requested since the last clearing, so this press has nothing to confirm and
    // the new record must survive it.
    scene.model->confirmClearHistory();
    scene.bench.executor->runUntilIdle();
    EXPECT_EQ(scene.model->historyRecords().size(), 1u);
}

// While a removal runs no confirmation acts: the dialog stays, and acts once the removal is over.
TEST(AppModelCapturedConfirmationTest, NoConfirmationActsWhileARemovalRuns) {
    Scene scene;
    scene.showAlphaWith({scene.preference});
    scene.model->requestTrashConfirmation();
    scene.model->confirmTrash();
    // Only ready work runs and the clock stands still, which holds the removal in its delay. The
    // status check makes sure it really is there before the reset is tried.
    scene.bench.executor->runUntilIdle();
    ASSERT_EQ(scene.model->statusMessage(), "Waiting briefly for background activity, then rescanning…");

    scene.model->requestResetToDefaults();
    scene.model->confirmResetToDefaults();
    // The refused press must not use up the dialog, or the user would have to open it again.
    EXPECT_TRUE(scene.model->pendingResetConfirmation());

    scene.bench.executor->advance(750ms);
    scene.bench.executor->runUntilIdle();
    EXPECT_EQ(scene.model->historyRecords().size(), 1u);
    // Confirms the same dialog without a new request. The history then goes from 1 record to 2,
    // which shows that the earlier press submitted nothing.
    scene.model->confirmResetToDefaults();
    scene.bench.executor->advance(750ms);
    scene.bench.executor->runUntilIdle();
    EXPECT_EQ(scene.model->historyRecords().size(), 2u);
}

TEST(AppModelCapturedConfirmationTest, ABulkStepConfirmsTheApplicationItOpenedFor) {
    Scene scene;
    scene.model->startBulkReview({scene.alpha.url, scene.beta.url});
    scene.bench.executor->runUntilIdle();
    scene.model->requestTrashConfirmation();
    // Skip runs behind the open dialog: the pass shows Beta.
    scene.model->bulkAdvance();
    scene.bench.executor->runUntilIdle();
    scene.model->confirmTrash();
    scene.bench.executor->advance(750ms);
    scene.bench.executor->runUntilIdle();

    ASSERT_TRUE(scene.model->bulkQueue().has_value());
    // The removal is credited to the application the dialog was opened for, although the pass
    // shows Beta by now.
    EXPECT_EQ(scene.model->bulkQueue()->confirmedAppIDs, std::set<FileURL>{scene.alpha.url});
    // Just the two ids the pass had ticked; the daemon stays out because it is no recommended
    // finding.
    EXPECT_EQ(scene.model->bulkQueue()->perAppSelection.at(scene.alpha.url),
              (std::set<std::string>{scene.preference.id, scene.alphaBundle.id}));
    EXPECT_EQ(scene.model->selectedApplicationID(), scene.beta.url) << "the pass stays where it was";
}

TEST(AppModelCapturedConfirmationTest, CancellingThroughTheModelForgetsWhatTheDialogCaptured) {
    Scene scene;
    scene.showAlphaWith({scene.preference, scene.alphaBundle});
    scene.model->requestTrashConfirmation();
    scene.model->confirmTrash();
    scene.bench.executor->advance(750ms);
    scene.model->requestHomebrewReconcile();
    scene.model->cancelHomebrewReconcile();
    EXPECT_FALSE(scene.model->pendingHomebrewReconcileConfirm());
    ASSERT_TRUE(scene.model->homebrewReconcileOffer().has_value()) << "the offer stays";

    // A later offer is what the next confirmation shows and runs.
    AppModelTestAccess::set(scene.model->homebrewReconcileOffer, HomebrewReconcileOffer{"beta", "Beta"});
    // With no dialog open the message follows the live offer, so an offer for alpha still held
    // after the cancel would show here.
    EXPECT_NE(scene.model->homebrewReconcileConfirmationMessage().find("--cask beta"), std::string::npos);
    scene.model->requestHomebrewReconcile();
    scene.model->confirmHomebrewReconcile();
    scene.bench.executor->runUntilIdle();
    // Exactly one token: the cancelled run for alpha never reached Homebrew.
    EXPECT_EQ(scene.brewTokens(), std::set<std::string>{"beta"});

    // A cancelled Move-to-Trash dialog leaves the live selection to the next one.
    scene.showAlphaWith({scene.preference});
    scene.model->requestTrashConfirmation();
    scene.model->cancelTrashConfirmation();
    AppModelTestAccess::set(scene.model->selectedFindingIDs, {scene.preference.id, scene.daemon.id});
    // The first seven characters are the whole of "2 items". A capture left over from the
    // cancelled dialog held one finding and would count 1, and without the daemon no administrator
    // would be needed.
    EXPECT_EQ(scene.model->trashConfirmationMessage().substr(0, 7), "2 items");
    EXPECT_TRUE(scene.model->selectionRequiresAdministrator());
}

// The bulk review states what its pass ticked; with nothing ticked, that nothing is.
TEST(AppModelCapturedConfirmationTest, TheBulkReviewsStatusLineSaysWhatThePassTicked) {
    Scene scene;
    scene.model->startBulkReview({scene.alpha.url, scene.beta.url});
    scene.bench.executor->runUntilIdle();
    // Three findings are counted but only two ticked, as the daemon isn't recommended; the wording
    // depends on whether anything was ticked, not on how much was found.
    EXPECT_EQ(scene.model->statusMessage(), "Found 3 explained matches. The recommended ones are ticked for your review.");
    scene.model->bulkAdvance();
    scene.bench.executor->runUntilIdle();
    EXPECT_TRUE(scene.model->selectedFindingIDs().empty());
    EXPECT_EQ(scene.model->statusMessage(), "No related files found.");

    AnalysisSnapshot running = scene.bench.analyzer->snapshots[scene.alpha.url.path];
    // The findings stay the same and the running flag alone empties the recommendation, so the
    // count is still 3 while the second sentence changes.
    running.isApplicationRunning = true;
    scene.bench.analyzer->snapshots[scene.alpha.url.path] = running;
    // Ends the pass that still stands at Beta, so that the next one starts fresh with Alpha and
    // the changed snapshot.
    scene.model->finishBulk();
    scene.model->startBulkReview({scene.alpha.url});
    scene.bench.executor->runUntilIdle();
    EXPECT_EQ(scene.model->statusMessage(), "Found 3 explained matches. Nothing is selected automatically.");
}

}  // namespace
}  // namespace corvanta
