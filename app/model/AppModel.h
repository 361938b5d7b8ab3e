#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "app/model/AdminRequiredRemoving.h"
#include "app/model/BulkQueue.h"
#include "app/model/results/CVNotice.h"
#include "app/model/ChangeAnnouncer.h"
#include "app/model/Confirmation.h"
#include "app/model/results/DeleteResult.h"
#include "app/model/HelperReadiness.h"
#include "app/model/workers/HistoryWorker.h"
#include "app/model/results/HomebrewReconcileOffer.h"
#include "app/model/workers/LeftoverCheckNotifying.h"
#include "app/model/workers/LeftoverCheckRunner.h"
#include "app/model/LoginItemLifecycle.h"
#include "app/model/ModalLayer.h"
#include "app/model/ModelEnvironment.h"
#include "app/model/PasswordFreeSetup.h"
#include "app/model/Published.h"
#include "app/model/StatusLine.h"
#include "app/model/results/PutBackResult.h"
#include "app/model/results/RemovalOutcome.h"
#include "app/model/results/SentinelOffer.h"
#include "app/model/Subscription.h"
#include "app/model/TaskHandle.h"
#include "app/model/workers/TrashWatching.h"
#include "kit/records/AnalysisSnapshot.h"
#include "kit/records/FileFinding.h"
#include "kit/inspection/HomebrewInspector.h"
#include "kit/records/InstalledApplication.h"
#include "kit/orphans/OrphanGroup.h"
#include "kit/orphans/OrphanScanner.h"
#include "kit/trash-changes/AppTrashMutator.h"
#include "kit/background-items/BackgroundItemNeutralizer.h"
#include "kit/background-items/BackgroundServiceController.h"
#include "kit/history/HistoryStore.h"
#include "kit/leftover-check/LeftoverCheckStore.h"
#include "kit/trash/LeftoverRow.h"
#include "kit/removal/JournalRecovery.h"
#include "kit/removal/RemovalJournal.h"
#include "kit/removal/RemovalRunner.h"
#include "shared/SelfMovedApp.h"
#include "shared/SentinelDecision.h"
#include "shared/SentinelSharedStore.h"

namespace corvanta {

// The one object behind the main window: everything the window shows and every user flow.
//
// What it holds, in this order: the published state, grouped by flow; the plain state each flow
// keeps (private); the flows' methods, grouped the same way; the services it was built with.
// Views and dialogs read the published state and call methods; only the model writes its state.
//
// Threading: lives on the main thread; every method, getter and setter is called there. Slow
// work runs detached through the environment's executor on copies of values and comes back to
// the main thread; work that comes back after the model is gone does nothing.
//
// Change contract: every write of a published field announces "will change" to the observers of
// `observeWillChange` before the value changes (also when the value stays the same, unless a flow
// writes only a different value); so does every change of the uninstall history. Plain fields
// change silently.
class AppModel {
public:
    // The pane that the detail area shows.
    enum class Section { applications, orphans, history, developer, bulk, leftovers };

    using FollowUpRescanStep = std::function<AnalysisSnapshot(
        const AppIdentity& identity, const FileURL& appURL, const std::vector<InstalledApplication>& installed)>;
    using LeftoverCheckScanStep = std::function<std::vector<OrphanGroup>(
        const std::vector<InstalledApplication>& installed, const std::vector<AppIdentity>& removedIdentities)>;
    using OrphanScanStep = std::function<OrphanScanResult(const std::vector<InstalledApplication>& installed,
                                                          const std::vector<AppIdentity>& removedIdentities,
                                                          const std::set<std::string>& suppressedLabels)>;

    // What the initialiser takes, in its order. The managers and movers must be given (the
    // application passes its shared instances); an absent history file is the one at its default
    // location; the three steps are kept as given (empty: the built-in step runs).
    struct Dependencies {
        RemovalRunner removalRunner;
        std::shared_ptr<AdminRequiredRemoving> elevatedMover{};
        std::shared_ptr<AdminRequiredRemoving> helperMover{};
        std::shared_ptr<AdminRequiredRemoving> receiptMover{};
        std::shared_ptr<HelperLifecycle> helperManager{};
        std::shared_ptr<BackgroundAgentLifecycle> sentinelAgentManager{};
        SentinelSharedStore sentinelSharedStore{};
        std::uint64_t settleNanoseconds = 750'000'000;
        std::uint64_t followUpNanoseconds = 20'000'000'000;
        std::optional<FileURL> historyURL{};
        std::chrono::milliseconds historyLockWait = HistoryStore::defaultLockWait;
        FollowUpRescanStep followUpRescan{};
        std::shared_ptr<BackgroundAgentLifecycle> leftoverCheckJob{};
        LeftoverCheckStore leftoverCheckStore{};
        std::shared_ptr<LeftoverCheckNotifying> leftoverCheckNotifier{};
        LeftoverCheckScanStep leftoverCheckScan{};
        OrphanScanStep orphanScan{};
    };

    // Builds the model and starts its work: discovery, the Trash watcher when switched on, and
    // the Trash rescans on volume changes. Never fails.
    AppModel(Dependencies dependencies, ModelEnvironment environment);
    ~AppModel();
    AppModel(const AppModel&) = delete;
    AppModel& operator=(const AppModel&) = delete;

    // The model of this process once one exists; nothing after it is gone.
    static AppModel* shared();

    // Calls `observer` before every change of the published state (see the change contract).
    [[nodiscard]] Subscription observeWillChange(std::function<void()> observer);

private:
    // Declared first: the published fields announce through it and read their initial values
    // from the environment.
    ChangeAnnouncer objectWillChange_;
    ModelEnvironment environment_;

public:
    // Published state, by flow: read it by calling the field (`model.isWorking()`); only the model
    // writes it, and every write is announced.
    // The installed applications, the pane the detail area shows, and the status line.
    Published<std::vector<InstalledApplication>> applications{objectWillChange_, {}};  // sorted by name
    Published<std::optional<FileURL>> selectedApplicationID{objectWillChange_, std::nullopt};
    Published<Section> selectedSection{objectWillChange_, Section::applications};
    Published<std::string> searchText{objectWillChange_, {}};
    Published<bool> isWorking{objectWillChange_, false};
    Published<StatusLine> statusLine{objectWillChange_, {"Discovering installed applications…", {}}};
    // The status line's sentence alone.
    const std::string& statusMessage() const { return statusLine().message; }

    // The analysis shown and the findings ticked for removal.
    Published<std::optional<AnalysisSnapshot>> snapshot{objectWillChange_, std::nullopt};
    Published<std::set<std::string>> selectedFindingIDs{objectWillChange_, {}};
    Published<std::vector<std::string>> runningBackgroundServiceIDs{objectWillChange_, {}};
    Published<std::optional<std::string>> homebrewCaskToken{objectWillChange_, std::nullopt};

    // Removal and reset to defaults: their dialogs and the removal's result card.
    Published<bool> pendingTrashConfirmation{objectWillChange_, false};
    Published<std::optional<RemovalOutcome>> removalOutcome{objectWillChange_, std::nullopt};
    Published<bool> pendingResetConfirmation{objectWillChange_, false};

    // Password-free removal: the helper's readiness, its setup dialog and Full Disk Access.
    Published<HelperReadiness> pendingHelperReadiness{objectWillChange_, HelperReadiness::unavailable};
    Published<std::optional<std::string>> helperSetupError{objectWillChange_, std::nullopt};
    Published<HelperReadiness> helperReadiness{objectWillChange_, HelperReadiness::unavailable};
    Published<bool> pendingHelperSetupInfo{objectWillChange_, false};
    Published<bool> fullDiskAccessGranted{objectWillChange_, false};
    Published<std::optional<bool>> helperResponds{objectWillChange_, std::nullopt};

    // Homebrew reconcile: the offer, its dialog and the result.
    Published<std::optional<HomebrewReconcileOffer>> homebrewReconcileOffer{objectWillChange_, std::nullopt};
    Published<bool> pendingHomebrewReconcileConfirm{objectWillChange_, false};
    Published<std::optional<HomebrewCaskUninstallResult>> homebrewReconcileResult{objectWillChange_, std::nullopt};

    // Bulk uninstall: the ticked applications and the running pass.
    Published<std::set<FileURL>> bulkSelectedAppIDs{objectWillChange_, {}};
    Published<std::optional<BulkQueue>> bulkQueue{objectWillChange_, std::nullopt};

    // The Trash manager: the scan, put back, permanent delete (with the plan its open dialog shows)
    // and Force Empty.
    SharedPublished<LeftoversScanState> leftovers{objectWillChange_, LeftoversScanState::notScanned()};
    Published<bool> pendingPutBackConfirmation{objectWillChange_, false};
    Published<std::optional<PutBackResult>> putBackResult{objectWillChange_, std::nullopt};
    Published<bool> pendingDeleteConfirmation{objectWillChange_, false};
    Published<std::optional<AppTrashMutator::DeletePreview>> deletePreview{objectWillChange_, std::nullopt};
    Published<std::string> deletePhraseInput{objectWillChange_, {}};
    Published<std::optional<DeleteResult>> deleteResult{objectWillChange_, std::nullopt};
    Published<bool> pendingForceEmptyConfirmation{objectWillChange_, false};

    // The uninstall history: its Clear History confirmation.
    Published<bool> pendingClearHistoryConfirmation{objectWillChange_, false};

    // Turning off a background item: its dialog, the item it shows, and the result.
    Published<bool> pendingNeutralizeConfirmation{objectWillChange_, false};
    Published<std::optional<FileFinding>> pendingNeutralizeFinding{objectWillChange_, std::nullopt};
    Published<std::optional<BackgroundItemNeutralizeOutcome>> neutralizeResult{objectWillChange_, std::nullopt};

    // Possible orphans and developer files.
    Published<std::vector<OrphanGroup>> orphanGroups{objectWillChange_, {}};
    Published<std::optional<std::string>> selectedOrphanID{objectWillChange_, std::nullopt};
    Published<bool> showDeveloperFiles{objectWillChange_, readSwitch(showDeveloperFilesKey)};

    // Trash sentinel offers and the watch switches.
    Published<bool> sentinelEnabled{objectWillChange_, readSwitch(sentinelEnabledKey)};
    Published<std::optional<SentinelOffer>> sentinelOffer{objectWillChange_, std::nullopt};
    Published<bool> agentEnabled{objectWillChange_, readAgentSwitch()};
    Published<bool> agentOffInLoginItems{objectWillChange_, false};

    // The weekly leftover check.
    Published<bool> leftoverCheckEnabled{objectWillChange_, readLeftoverCheckSwitch()};
    Published<std::optional<bool>> leftoverCheckNotificationsAllowed{objectWillChange_, std::nullopt};
    Published<bool> leftoverCheckOffInLoginItems{objectWillChange_, false};

    // The onboarding sheet, the transparency sheet and the settings popover.
    Published<bool> showingOnboarding{objectWillChange_, false};
    Published<bool> showingSafetyInfo{objectWillChange_, false};
    Published<bool> showingSettings{objectWillChange_, false};

private:
    friend struct AppModelTestAccess;

    // Plain state, by the flow that keeps it; changes are not announced. The few values a view
    // needs have getters among the flows' methods.
    // Trash sentinel offers: loaded from the shared sentinel state off the main thread at
    // construction, and the watcher. What reads or writes the two lists before they are loaded
    // waits in `awaitingSentinelState_`, which is empty once they are.
    std::vector<SelfMovedApp> selfMovedApps;
    std::vector<std::string> recentlyOfferedBundleIDs;
    std::optional<std::vector<std::function<void()>>> awaitingSentinelState_{std::in_place};
    std::unique_ptr<TrashWatching> trashSentinel;

    // The weekly leftover check in the application.
    int leftoverCheckPermissionAsksInFlight = 0;
    int leftoverCheckPermissionAskChanges = 0;
    TaskHandle<LeftoverCheckRunner::Result> leftoverCheckTask;
    bool leftoverCheckWaitingForDiscovery = false;
    bool leftoverCheckRunning = false;
    bool leftoverCheckRegistrationFailed = false;

    // Discovery, and the model's own subscriptions (its announcements, volume changes).
    bool hasDiscoveredApplications = false;
    std::vector<Subscription> cancellables;

    // Removal: what runs once the current removal is done (the bulk pass's next step), the
    // follow-up rescans, and what the result card's Retry moves again.
    std::function<void()> onRemovalComplete;
    std::vector<TaskHandle<Done>> scheduledFollowUpTasks;
    std::vector<FileFinding> retryableFindings;
    std::optional<AnalysisSnapshot> lastRemovalSnapshot;

    // Reset to defaults: the selection to restore when its dialog is cancelled.
    std::set<std::string> resetPriorSelection;

    // Trash manager: the locked rows the delete result card offers for Force Empty.
    std::vector<LeftoverRow> pendingForceEmptyRows;

    // Possible orphans and turned-off background items.
    bool orphanScanWaitingForDiscovery = false;
    std::set<std::string> neutralizedBackgroundItemLabels;
    std::string orphanBackgroundItemNote;

    // Password-free readiness.
    std::optional<bool> fullDiskAccessAtLaunch;
    bool helperProbeInFlight = false;
    bool helperProbeAwaitsStart = false;  // set by setup and repair: the next probe waits for the socket
    // While the helper's setup or repair command runs no probe starts; an answer to a probe asked
    // before the last command began is not kept.
    bool helperCommandRunning = false;
    std::uint64_t helperCommandsStarted = 0;

public:
    // Installed applications and review requests.
    void loadApplications();
    std::vector<InstalledApplication> filteredApplications() const;
    std::optional<InstalledApplication> selectedApplication() const;
    void presentForReview(const FileURL& appURL, bool preselectRecommended);
    // Whether the review ticks the recommended findings, judged when the review is shown.
    using PreselectJudgement = std::function<bool()>;
    void presentForReview(const FileURL& appURL, PreselectJudgement preselectRecommended);
    void showApplication(const std::optional<FileURL>& url);
    void selectApplication(const std::optional<FileURL>& url);
    void dismissResultNotices();
    // The sidebar's search field; writes only a different text.
    void setSearchText(const std::string& text);
    // Shows `section` in the detail area; what it shows is left to the caller's flow.
    void selectSection(Section section);
    // A status line from outside the flows (the update check's answer).
    void showStatus(const std::string& text);
    // A hand-off (a review, or Possible Orphans from the weekly check) asked for while a modal
    // layer is open, a confirmed action runs or a card it left is still to be seen; the latest one
    // waits and is presented once none holds, so no card is taken away unseen.
    struct QueuedHandoff {
        enum class Kind { review, possibleOrphans };
        Kind kind = Kind::review;
        FileURL appURL;  // a review's application
        PreselectJudgement preselectRecommended;
    };
    const std::optional<QueuedHandoff>& queuedHandoff() const { return queuedHandoff_; }

    // Analysis and finding selection.
    void analyzeSelected(std::function<void()> completion = nullptr);
    static std::string analysisStatus(const AnalysisSnapshot& snapshot);
    // The status line of a review that starts with the recommended findings ticked.
    static std::string preselectedStatus(const AnalysisSnapshot& snapshot);
    void selectRecommended();
    void selectLikelySafe();
    void selectAllRemovable();
    // Ticks the finding when it is not ticked, else unticks it.
    void toggleFinding(const std::string& findingID);
    void clearFindingSelection();
    std::vector<FileFinding> selectedFindings() const;

    // Password-free removal readiness: the helper's login item, its answers and Full Disk Access.
    bool pendingPasswordFreeReady() const;
    // The protected items among the open Move-to-Trash dialog's findings, else among the ticked ones.
    bool selectionRequiresAdministrator() const;
    int selectionAdminCount() const;
    std::optional<std::string> adminRemovalAdvisory() const;
    PasswordFreeSetup passwordFreeSetup(HelperReadiness helper) const;
    void samplePendingHelperReadiness();
    void refreshHelperReadiness();
    // Registers the helper when needed and, when a version is required, asks for it; the prompt
    // and the helper call run detached. `then` receives whether the helper may be used.
    void ensureHelperReadyForTrashAction(bool requireCurrentVersion, std::function<void(bool)> then);
    void installPrivilegedHelper();
    // The setup's switch-on step. The service manager has no settings window where the user could
    // switch the helper's job on, so the click is the consent: registers it again, which switches
    // it on (through the administrator prompt), then reads its state again.
    void switchOnPrivilegedHelper();
    void repairHelper();
    void openHelperSetupInfo();
    // The setup dialog's close button: the dialog goes and so does the error it showed.
    void closeHelperSetupInfo();
    // Forgets whether the helper answered, so the settings show it as unknown until it is asked
    // again; an answer already on its way is kept.
    void forgetHelperAnswer();
    void quitAndReopen();
    void sampleFullDiskAccess();
    void probeHelperIfNeeded();

    // The registry of modal layers, in stacking order: each layer with the flag that shows it and the
    // method that closes it as its own Cancel or close button does. While any is open, hand-offs wait,
    // no card shows and Settings does not open; the window shows each open one above its views.
    struct ModalLayerEntry {
        ModalLayer layer;
        Published<bool> AppModel::*shown;
        void (AppModel::*close)();
    };
    static const std::array<ModalLayerEntry, modalLayerCount>& modalLayers();
    bool isOpen(ModalLayer layer) const;
    bool anyModalLayerOpen() const;
    void closeModalLayer(ModalLayer layer);

    // Notices: the result or offer card shown now; none while a modal layer is open.
    std::optional<CVNotice> activeNotice() const;
    // A card's close button. Closing the removal result also drops what its Retry would move.
    void dismissNotice(CVNotice notice);
    // What the removal result card's Retry moves again, and the analysis it moved from.
    const std::vector<FileFinding>& findingsToRetry() const { return retryableFindings; }
    const std::optional<AnalysisSnapshot>& retrySnapshot() const { return lastRemovalSnapshot; }

    // The settings popover (never over another modal layer), the transparency sheet and the
    // onboarding sheet, which shows until it has been closed once.
    void openSettings();
    void closeSettings();
    void showSafetyInfo();
    void closeSafetyInfo();
    void presentOnboardingIfNeeded();
    // However the sheet goes, it counts as seen.
    void closeOnboarding();
    static constexpr const char* onboardedKey = "CorvantaHasOnboarded";

    // The probe that follows setup or repair asks a helper that cannot be reached yet (its socket not
    // listening so soon) again, up to this many times in all, this far apart, before it counts as not
    // answering. Any other probe counts a helper that does not answer at once.
    static constexpr int helperProbeTries = 16;
    static constexpr std::chrono::milliseconds helperProbeWait{500};

    // Removal: the Move-to-Trash dialog, the moves, the record, the outcome and the follow-up.
    // While the dialog is open its text is the one composed when it opened.
    std::string trashConfirmationMessage() const;
    // Opens the Move-to-Trash dialog for the ticked findings; the removal acts on the application,
    // findings, cask token and bulk step of this moment, whatever is selected when it is confirmed.
    void requestTrashConfirmation();
    void cancelTrashConfirmation();
    void confirmTrash();
    // Starts one removal and returns; the record, outcome and offers follow on the main thread.
    void executeRemoval(std::vector<FileFinding> findings, AnalysisSnapshot preRemovalSnapshot,
                        std::string statusVerb);
    // What remains of a snapshot that is no application's once `removedURLs` were submitted.
    static AnalysisSnapshot filteredPostRemovalSnapshot(const AnalysisSnapshot& pre,
                                                        const std::set<FileURL>& removedURLs, Date now);
    static constexpr std::size_t selfMoveRingCap = 32;
    static constexpr std::size_t followUpHandleCap = 64;

    // Post-removal follow-up and reanalysis; neither touches the published state.
    void reanalyze(const AppIdentity& identity, const FileURL& appURL, std::function<void(AnalysisSnapshot)> then);
    // Stores a fresh analysis as the record's follow-up unless the bundle is back; `finished` runs
    // once it is done.
    void runPostRemovalFollowUp(const std::string& recordID, const AppIdentity& identity, const FileURL& appURL,
                                std::function<void()> finished = nullptr);

    // Homebrew reconcile after a removal of a cask's application.
    static std::optional<std::string> homebrewReconcileToken(const FileURL& appURL,
                                                             const std::vector<TrashOperation>& operations,
                                                             const std::optional<std::string>& caskToken);
    // The text of the offer the open confirmation captured (else of the offer shown).
    std::string homebrewReconcileConfirmationMessage() const;
    // Opens the confirmation for the offer of this moment, which confirming then acts on.
    void requestHomebrewReconcile();
    void confirmHomebrewReconcile();
    // Closes the confirmation; the offer stays, so its card comes back.
    void cancelHomebrewReconcile();

    // Bulk uninstall pass: one application after another through the ordinary removal.
    void toggleBulkApp(const FileURL& url);
    // Ticks exactly `urls` in the pick phase; none clears it.
    void selectBulkApps(std::set<FileURL> urls);
    // Leaving the bulk pane: the pass ends where it is and nothing stays ticked.
    void abandonBulkPass();
    void startBulkReview(const std::vector<FileURL>& urls);
    void bulkAdvance();  // Skip, after stashCurrentBulkSelection()
    void finishBulk();
    void stashCurrentBulkSelection();
    static std::set<std::string> bulkRecommendedSelection(const AnalysisSnapshot& snapshot);
    std::string bulkProgressText() const;
    void showBulkStatus();

    // Trash manager: scanning every Trash folder, the status lines and putting items back. The
    // put-back dialog shows putBackConfirmationMessage(); its buttons call confirmPutBack() and
    // cancelPutBack().
    void scanLeftovers();
    void showLeftoversStatus();
    void showHistoryStatus();

    // The uninstall history, as last read or written off the main thread, newest first.
    const std::vector<UninstallRecord>& historyRecords() const { return *historyState_.records; }
    // The same list, shared: a view that keeps it sees a change as a different list.
    std::shared_ptr<const std::vector<UninstallRecord>> sharedHistoryRecords() const { return historyState_.records; }
    // The history file existed but did not decode: it is kept aside, never overwritten.
    bool historyFileUnreadable() const { return historyState_.foundUnreadableFile; }
    const FileURL& historyFileURL() const { return history_->fileURL(); }
    // Removes the record from the history; the status line follows once the file is written.
    void deleteHistoryRecord(const std::string& id);
    // Removes every record the history shows now; records added meanwhile stay.
    void clearHistory();
    // The status line while the history file stays busy or out of reach, and once it is written again.
    static constexpr const char* historyRetryingStatus =
        "The uninstall history file is busy or out of reach. Corvanta keeps trying; nothing recorded is lost.";
    static constexpr const char* historyWrittenAgainStatus = "The uninstall history file is up to date again.";
    // The Clear History confirmation: Confirm clears the records shown at that moment.
    void requestClearHistory();
    void cancelClearHistory();
    void confirmClearHistory();
    // Keeps the rows that know where they came from and opens the dialog when any is left.
    void requestPutBack(const std::vector<LeftoverRow>& rows);
    std::string putBackConfirmationMessage() const;
    void confirmPutBack();
    void cancelPutBack();

    // Trash manager: permanent delete and Force Empty of locked items. requestDelete() opens the
    // delete dialog, which shows deleteConfirmationMessage(); the result card's Force Empty
    // button calls requestForceEmpty(), its close button dismissDeleteResult().
    void requestDelete(const std::vector<LeftoverRow>& rows);
    std::string deleteConfirmationMessage() const;
    void dismissDeleteConfirmation();
    void confirmDelete();
    void requestForceEmpty();
    void dismissDeleteResult();
    void confirmForceEmpty();
    // The locked rows stay for a later Force Empty.
    void cancelForceEmpty();
    // The rows the open delete dialog acts on; none while it is closed.
    const std::vector<LeftoverRow>& rowsToDelete() const;
    // The rows the open Force Empty dialog acts on; while it is closed, those the result card offers.
    const std::vector<LeftoverRow>& rowsToForceEmpty() const;

    // Turning off a leftover background item (its finding row's "Turn Off & Clean Up").
    void requestNeutralizeBackgroundItem(const FileFinding& finding);
    std::string neutralizeConfirmationMessage() const;
    void cancelNeutralizeBackgroundItem();
    void confirmNeutralizeBackgroundItem();

    // Reset to defaults: move only an application's settings and support files to the Trash.
    std::vector<FileFinding> resetToDefaultsTargets() const;
    bool canResetToDefaults() const;
    bool showsResetToDefaultsControl() const;
    // While the dialog is open: the text and the items of the moment it opened, which confirming moves.
    std::string resetConfirmationMessage() const;
    void requestResetToDefaults();
    void cancelResetToDefaults();
    void confirmResetToDefaults();

    // Trash sentinel offers and the watch switches ("Watch for leftovers", "Watch while closed").
    // Does nothing unless watching is switched on and no watcher runs.
    void startTrashSentinel();
    SentinelContext sentinelContext(Date now) const;
    // Raises an offer for an application the user dragged to the Trash.
    void handleTrashedApp(const TrashedItem& item, Date now);
    // The offer card's Review button: the review opens with the recommended findings ticked.
    void acceptSentinelOffer();
    void setSentinelEnabled(bool enabled);
    void setAgentEnabled(bool enabled);
    void setShowDeveloperFiles(bool enabled);
    // Recomputes agentOffInLoginItems and leftoverCheckOffInLoginItems.
    void refreshBackgroundItemStatus();
    // Once at start-up: registers the agent again when it is wanted but no longer registered.
    void reconcileAgentRegistration();
    // "Open Login Items" under a switched-off login item: the click is the consent, so the item is
    // registered again, which switches it on; then the flags are read again.
    void switchOnSentinelAgentLoginItem();
    void switchOnLeftoverCheckLoginItem();

    static constexpr double selfMoveTTL = 600;  // seconds
    static constexpr std::size_t recentlyOfferedCap = 64;

    // Possible orphans and developer files, shown as pseudo snapshots.
    // Waits for the first discovery; a later scan replaces the groups.
    void scanOrphans();
    void showOrphanResults();
    // A click on the weekly check's notification: ends a bulk pass and scans again.
    void openPossibleOrphansFromLeftoverCheck();
    // Only while the developer-files switch is on.
    void scanDevArtifacts();

    // The weekly leftover check in the application: its switch, login item, notification
    // permission and in-app run.
    void setLeftoverCheckEnabled(bool enabled);
    // Runs the check when it is switched on, due and not already running; after the first discovery.
    void runLeftoverCheckIfDue();
    // Once at start-up.
    void reconcileLeftoverCheck();
    // Each time the application becomes active: asks again for a refused registration.
    void retryLeftoverCheckRegistrationIfNeeded();
    // Republishes leftoverCheckNotificationsAllowed unless a permission request overtakes it.
    void refreshLeftoverCheckNotificationStatus();

    // The time of the model's clock.
    Date now() const { return environment_.now(); }
    // Constants set once by the initialiser.
    std::uint64_t settleNanoseconds() const { return settleNanoseconds_; }
    std::uint64_t followUpNanoseconds() const { return followUpNanoseconds_; }

    static constexpr const char* showDeveloperFilesKey = "CorvantaShowDeveloperFiles";
    static constexpr const char* sentinelEnabledKey = "CorvantaTrashSentinelEnabled";

private:
    // The services, set once by the initialiser; only the model's flows use them.
    const SentinelSharedStore& sentinelSharedStore() const { return sentinelSharedStore_; }
    BackgroundAgentLifecycle& leftoverCheckJob() const { return *leftoverCheckJob_; }
    const LeftoverCheckStore& leftoverCheckStore() const { return leftoverCheckStore_; }
    LeftoverCheckNotifying& leftoverCheckNotifier() const { return *leftoverCheckNotifier_; }
    const LeftoverCheckScanStep& leftoverCheckScanOverride() const { return leftoverCheckScanOverride_; }
    const OrphanScanStep& orphanScanOverride() const { return orphanScanOverride_; }
    const BackgroundServiceController& backgroundServiceController() const { return backgroundServiceController_; }
    const HomebrewInspector& homebrewInspector() const { return homebrewInspector_; }
    const RemovalRunner& removalRunner() const { return removalRunner_; }
    AdminRequiredRemoving& elevatedMover() const { return *elevatedMover_; }
    AdminRequiredRemoving& helperMover() const { return *helperMover_; }
    AdminRequiredRemoving& receiptMover() const { return *receiptMover_; }
    HelperLifecycle& helperManager() const { return *helperManager_; }
    BackgroundAgentLifecycle& sentinelAgentManager() const { return *sentinelAgentManager_; }
    const FollowUpRescanStep& followUpRescanOverride() const { return followUpRescanOverride_; }
    const ModelEnvironment& environment() const { return environment_; }

    // Where a removal started from the dialog takes its target: what was shown when it opened.
    struct RemovalTarget {
        std::vector<FileFinding> findings;
        AnalysisSnapshot snapshot;
        std::optional<std::string> caskToken;
        std::optional<FileURL> bulkApp;  // the pass's application under review
    };
    // What an open confirmation shows and acts on, captured when it opened.
    struct TrashConfirmation {
        RemovalTarget target;
        std::string message;
    };
    struct ResetConfirmation {
        std::vector<FileFinding> targets;
        AnalysisSnapshot snapshot;
        std::string message;
    };
    struct DeleteConfirmation {
        std::vector<LeftoverRow> rows;
        std::string message;
    };
    struct NeutralizeConfirmation {
        FileFinding finding;
        std::string message;
    };
    // A review ended a bulk pass: the sentence that says so.
    StatusLine endedBulkPassStatus(const std::string& reviewedName) const;
    // The status line says `message`, which holds `names`.
    void setStatus(std::string message, std::vector<std::string> names = {});
    // The result and offer cards in their turn's order: whether each is due and how it goes.
    struct NoticeEntry {
        CVNotice notice;
        bool isResult;  // the result of a confirmed action, which Rescan clears
        // What a confirmed action left (its result, the Homebrew offer after a removal): a hand-off,
        // which may clear it, waits until it has been seen. The Trash watcher's offer, which only its
        // own buttons take away, does not hold one.
        bool holdsHandoffs;
        bool (*due)(const AppModel&);
        void (*dismiss)(AppModel&);
    };
    static const std::array<NoticeEntry, noticeCount>& notices();
    bool holdingNoticeDue() const;

    // isWorking is true while any flow runs: each flow begins once and ends once.
    void beginFlow();
    void endFlow();
    bool holdsHandoffs() const;
    void presentQueuedHandoffWhenFree();
    std::string composeTrashConfirmationMessage(const std::vector<FileFinding>& findings) const;
    // What the Move-to-Trash dialog counts: its captured findings while open, else the selection.
    std::vector<FileFinding> trashConfirmationFindings() const;
    std::string composeResetConfirmationMessage() const;
    bool showsAnalysisOf(const FileURL& appURL) const;
    void runRemoval(std::vector<FileFinding> findings, AnalysisSnapshot preRemovalSnapshot,
                    std::optional<std::string> caskToken, StatusLine status);
    void removeMovedOrphans(const std::vector<TrashOperation>& operations);
    void afterHelperRegistration(HelperReadiness found, bool requireCurrentVersion, std::function<void(bool)> then);
    void finishHelperReadiness(bool requireCurrentVersion, std::function<void(bool)> then);
    void finishInstallingHelper(HelperReadiness found);
    // The history's changes run on its worker; `saved` answers whether the file holds the record.
    void appendToHistory(UninstallRecord record, std::function<void(bool saved)> then);
    // Appends the recovered record, or grows the one with its id by what it does not name yet; once
    // the file holds it, its journal keeps only what is left to judge. `recorded` is cleared when
    // either could not be done at the first attempt.
    void mergeIntoHistory(JournalRecovery::Recovered recovered, std::shared_ptr<std::atomic<bool>> recorded);
    void storeFollowUp(const std::string& recordID, AnalysisSnapshot followUp);
    void removeFromHistory(std::set<std::string> ids);
    bool historyRecordUnsaved(const std::string& id) const { return historyState_.unsavedIDs.contains(id); }
    void applyHistoryState(HistoryWorker::State state, int failuresInARow);
    void showSavedRecordOnResultCard();
    void removeAbandonedWrites();
    void recoverRemovalJournals();
    // A removal's journal goes once the history file holds its record; until then this model keeps
    // it locked.
    void keepJournalUntilSaved(std::shared_ptr<RemovalJournal> journal);
    void finishJournalsOfSavedRecords();

    bool readSwitch(const char* key) const;
    bool readAgentSwitch() const;
    bool readLeftoverCheckSwitch() const;
    void volumesChanged();
    void applyDiscovery(std::vector<InstalledApplication> found);
    struct AnalysisResult;
    void applyAnalysis(const FileURL& analysedURL, AnalysisResult result, const std::function<void()>& completion);
    template <typename Rule>
    void selectFindingsWhere(Rule rule);
    // Installs (or, `evenWhenSwitchedOff`, switches on) the helper's job from the setup dialog.
    void registerPrivilegedHelper(bool evenWhenSwitchedOff);
    void askHelperVersion(int attempt, std::uint64_t commandsStarted);
    void beginHelperCommand();
    void endHelperCommand();
    void performRemoval(std::vector<FileFinding> findings, AnalysisSnapshot preRemovalSnapshot,
                        std::function<void(UninstallRecord, std::shared_ptr<RemovalJournal>)> then);
    void finishRemoval(const UninstallRecord& record, RecoveryRecord recovery, const std::vector<FileFinding>& findings,
                       const AnalysisSnapshot& preRemovalSnapshot, const std::optional<std::string>& caskToken);
    void scheduleFollowUp(const std::string& recordID, const AnalysisSnapshot& preRemovalSnapshot);
    void bulkConfirmedAndAdvance(const FileURL& removedApp);
    std::optional<FileURL> bulkAppUnderReview() const;
    void advanceBulkToCurrentApp();
    void applyBulkSelectionForCurrentApp();

    HistoryOriginMap historyPutBackOrigins() const;
    void executePutBack(std::vector<LeftoverRow> rows);
    void putBackWithHelper(std::vector<LeftoverRow> rows, const std::vector<TrashLocator::Root>& roots, bool helperReady);
    std::string composeDeleteConfirmationMessage(const std::vector<LeftoverRow>& rows) const;
    void executeDelete(std::vector<LeftoverRow> rows, bool force);
    void deleteWithHelper(std::vector<LeftoverRow> rows, bool force, const std::vector<TrashLocator::Root>& roots,
                          bool helperReady);
    void finishDelete(const std::vector<LeftoverRow>& rows, bool force, DeleteReport report);
    void finishNeutralize(const std::string& label, std::optional<BackgroundItemNeutralizeOutcome> outcome);
    void removeBackgroundItemRow(const std::string& label);

    void loadSentinelState();
    void stopTrashSentinel();
    void finishEnablingAgent(HelperReadiness readiness);
    void registerLoginItem(std::shared_ptr<BackgroundAgentLifecycle> item,
                           std::function<void(Result<HelperReadiness, LoginItemError>)> then);
    void recordOffered(const std::string& bundleIdentifier);
    void clearAnalysisForScan();
    std::vector<AppIdentity> removedIdentities() const;
    void applyOrphanScan(const OrphanScanResult& result);
    void applyDeveloperScan(std::vector<FileFinding> findings);
    static AnalysisSnapshot developerSnapshot(const std::vector<FileFinding>& findings, Date now);
    void finishLeftoverCheckRun(LeftoverCheckRunner::Result result, int asksChangesAtStart,
                                const TaskHandle<LeftoverCheckRunner::Result>& task);
    void finishEnablingLeftoverCheck(bool allowed);
    void logLeftoverCheck(const std::string& line) const;

    // Wraps main-thread work so that it does nothing once the model is gone.
    template <typename Work>
    auto whileAlive(Work work) const {
        return [alive = std::weak_ptr<const int>(lifetime_), work = std::move(work)](auto&&... arguments) mutable {
            if (alive.lock()) work(std::forward<decltype(arguments)>(arguments)...);
        };
    }

    std::shared_ptr<const int> lifetime_ = std::make_shared<const int>(0);
    int runningFlows_ = 0;
    int runningRemovals_ = 0;
    // Confirmed actions from Confirm until their result is published; their card holds them further.
    int runningConfirmedActions_ = 0;
    std::optional<QueuedHandoff> queuedHandoff_;
    bool queuedHandoffCheckPosted_ = false;
    // The confirmations that capture what they act on; none acts while a removal runs.
    Confirmation<TrashConfirmation> trashConfirmation_{pendingTrashConfirmation, runningRemovals_};
    Confirmation<ResetConfirmation> resetConfirmation_{pendingResetConfirmation, runningRemovals_};
    Confirmation<HomebrewReconcileOffer> homebrewConfirmation_{pendingHomebrewReconcileConfirm, runningRemovals_};
    Confirmation<std::monostate> clearHistoryConfirmation_{pendingClearHistoryConfirmation, runningRemovals_};
    Confirmation<std::vector<LeftoverRow>> putBackConfirmation_{pendingPutBackConfirmation, runningRemovals_};
    Confirmation<DeleteConfirmation> deleteConfirmation_{pendingDeleteConfirmation, runningRemovals_};
    Confirmation<std::vector<LeftoverRow>> forceEmptyConfirmation_{pendingForceEmptyConfirmation, runningRemovals_};
    Confirmation<NeutralizeConfirmation> neutralizeConfirmation_{pendingNeutralizeConfirmation, runningRemovals_};
    SentinelSharedStore sentinelSharedStore_;
    std::shared_ptr<BackgroundAgentLifecycle> leftoverCheckJob_;
    LeftoverCheckStore leftoverCheckStore_;
    std::shared_ptr<LeftoverCheckNotifying> leftoverCheckNotifier_;
    LeftoverCheckScanStep leftoverCheckScanOverride_;
    OrphanScanStep orphanScanOverride_;
    HistoryWorker::State historyState_;
    bool historyRetryingShown_ = false;
    std::unique_ptr<HistoryWorker> history_;
    std::vector<std::shared_ptr<RemovalJournal>> unsavedJournals_;
    // Recovered journals that have not dropped yet what they delivered to the history; touched by
    // history jobs only.
    std::shared_ptr<std::vector<std::shared_ptr<JournalRecovery::Recovered>>> journalsNotDropped_ =
        std::make_shared<std::vector<std::shared_ptr<JournalRecovery::Recovered>>>();
    bool journalRecheckScheduled_ = false;
    BackgroundServiceController backgroundServiceController_;
    HomebrewInspector homebrewInspector_;
    RemovalRunner removalRunner_;
    std::shared_ptr<AdminRequiredRemoving> elevatedMover_;
    std::shared_ptr<AdminRequiredRemoving> helperMover_;
    std::shared_ptr<AdminRequiredRemoving> receiptMover_;
    std::shared_ptr<HelperLifecycle> helperManager_;
    std::shared_ptr<BackgroundAgentLifecycle> sentinelAgentManager_;
    std::uint64_t settleNanoseconds_;
    std::uint64_t followUpNanoseconds_;
    FollowUpRescanStep followUpRescanOverride_;
};

}  // namespace corvanta
