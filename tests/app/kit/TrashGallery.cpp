/*
 * Builds ready-made example pages for the Trash manager and the uninstall history. Sample rows and
 * records are made first; a page then sets up its own bench, puts the real view over that bench's
 * model and hands both to a prepare step, which loads the data and brings the view to the state to
 * be shown. Dates are counted back from the bench executor's clock, so the ages stay the same from
 * run to run relative to that clock. Views pick rows by index and records by identifier, so the
 * data has to be in the model before a click or an expansion.
 */
#include "tests/app/kit/TrashGallery.h"

#include "app/views/history/HistoryView.h"
#include "app/views/trash/LeftoversView.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace corvanta {
namespace {

// One line of the table in `twelveTrashRows`. It is filled by position, so a field added or moved
// here has to be added or moved in each of those lines too.
struct RowSpec {
    const char* name;
    const char* kindSymbol;
    const char* kindLabel;
    std::optional<std::int64_t> size;
    std::optional<int> daysAgo;
    const char* origin;  // nullptr: unknown
    bool rootOwned;
    TriageLane lane;
    TriageReasons reasons;
};

// Puts one slash between folder and name, so `trashFolder` is expected without a trailing slash.
LeftoverRow row(const std::string& trashFolder, Date now, const RowSpec& spec) {
    LeftoverRow item;
    item.name = spec.name;
    item.path = trashFolder + "/" + spec.name;
    item.kindSymbol = spec.kindSymbol;
    item.kindLabel = spec.kindLabel;
    item.sizeBytes = spec.size;
    // The seven extra minutes put the age just past a whole number of days: 2 becomes 48 hours 7
    // minutes, which still counts as two full days, and 0 becomes seven minutes ago rather than
    // this very instant. Without a day count the date stays unset.
    if (spec.daysAgo) item.dateTrashed = now - std::chrono::hours(24 * *spec.daysAgo) - std::chrono::minutes(7);
    // A string can't be built from a null pointer, so an unknown origin leaves the field at its
    // default.
    if (spec.origin != nullptr) item.originalLocation = spec.origin;
    item.isRootOwned = spec.rootOwned;
    item.triageLane = spec.lane;
    item.triageReasons = spec.reasons;
    return item;
}

// The identifier comes from the original path, as in "OP-/Applications/Lumen.app", so two
// operations in one record need different original paths to be told apart. Leaving out `trashed`
// describes an item that never reached the Trash.
TrashOperation operation(const std::string& original, std::optional<std::string> trashed, bool succeeded,
                         std::optional<std::string> error = std::nullopt) {
    TrashOperation item;
    item.id = "OP-" + original;
    item.originalURL = FileURL::fromPath(original);
    if (trashed) item.trashedURL = FileURL::fromPath(*trashed);
    item.succeeded = succeeded;
    item.errorDescription = std::move(error);
    return item;
}

// Gives a snapshot whose findings are all default-made; only how many there are carries meaning.
AnalysisSnapshot snapshotWith(std::size_t findings) {
    AnalysisSnapshot snapshot;
    snapshot.findings.resize(findings);
    return snapshot;
}

template <typename View>
class GalleryPage : public QWidget {
public:
    // Takes any callable that accepts the bench and the view. It is called once, during
    // construction, and not kept.
    template <typename Prepare>
    explicit GalleryPage(Prepare prepare, QSize size = QSize(760, 620)) {
        setFixedSize(size);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        view_ = new View(*bench_.model, *bench_.bridge);
        column->addWidget(view_);
        // Runs last, so whatever it changes in the model happens with the view already built and
        // laid out.
        prepare(bench_, *view_);
    }

private:
    MainWindowBench bench_;
    View* view_;
};

}  // namespace

std::vector<LeftoverRow> twelveTrashRows(const std::string& trashFolder, Date now) {
    using Lane = TriageLane;
    // The name order ignores letter case: "old-build.zip" sits between "Metronome Samples" and
    // "Quill.pkg", where a plain byte comparison would put it at the end. Rows keep this order,
    // and the Trash page selects by position, so a line inserted near the top changes which items
    // are selected.
    const std::vector<RowSpec> specs = {
        {"Archive Utility Pro.app", "macwindow", "Application", 184'300'000, 2, "/Applications", true, Lane::review,
         {"Application bundle", "Owned by root"}},
        {"Canvas Studio Caches", "folder", "Folder", 612'000'000, 0, "~/Library/Caches", false, Lane::safeToPurge,
         {"Cache folder", "Rebuilt on demand"}},
        {"com.example.bluebird.plist", "doc", "Document", 4'096, 9, "~/Library/Preferences", false, Lane::review, {}},
        {"Holiday Photos 2023", "photo", "Folder", 2'340'000'000, 31, nullptr, false, Lane::likelyWanted,
         {"Personal media", "Large folder you created"}},
        {"Installer Logs", "doc.text", "Document", 88'000, 1, "/Library/Logs", true, Lane::safeToPurge,
         {"Log files"}},
        {"Inkwell Helper", "gearshape.fill", "Executable", std::nullopt, 4, "~/Library/Application Support/Inkwell",
         false, Lane::review, {}},
        {"Lumen Plugins.bundle", "puzzlepiece.extension", "Bundle", 12'700'000, std::nullopt, nullptr, false,
         Lane::review, {}},
        {"Meeting Notes.txt", "doc.text", "Document", 2'100, 0, "~/Documents", false, Lane::likelyWanted,
         {"Document you edited"}},
        {"Metronome Samples", "music.note", "Folder", 340'000'000, 14, nullptr, false, Lane::likelyWanted, {}},
        {"old-build.zip", "doc.zipper", "Archive", 96'000'000, 60, "~/Downloads", false, Lane::safeToPurge,
         {"Archive in Downloads"}},
        {"Quill.pkg", "shippingbox", "Installer package", 51'000'000, 3, nullptr, true, Lane::safeToPurge,
         {"Installer package", "Owned by root"}},
        {"Screen Recording.mov", "film", "Movie", std::nullopt, 7, "~/Desktop", false, Lane::likelyWanted, {}},
    };
    std::vector<LeftoverRow> rows;
    for (const auto& spec : specs) rows.push_back(row(trashFolder, now, spec));
    return rows;
}

std::vector<UninstallRecord> twoHistoryRecords(Date now) {
    UninstallRecord canvas;
    canvas.id = "A1B2C3D4-0000-4000-8000-000000000001";
    canvas.createdAt = now - std::chrono::hours(2);
    canvas.identity.name = "Canvas Studio";
    canvas.operations = {
        operation("/Users/me/Library/Caches/com.example.canvas", "/Users/me/.Trash/com.example.canvas", true),
        operation("/Library/Application Support/Canvas", std::nullopt, false,
                  "Administrator rights are needed to move this item."),
    };
    BackgroundServiceOperation paused;
    paused.id = "SV-1";
    paused.serviceIdentifier = "com.example.canvas.helper";
    paused.wasRegistered = true;
    paused.paused = true;
    // `paused` is left at its default here; the error text is what tells this service apart from
    // the one above.
    BackgroundServiceOperation refused;
    refused.id = "SV-2";
    refused.serviceIdentifier = "com.example.canvas.updater";
    refused.wasRegistered = true;
    refused.errorDescription = "launchctl bootout failed (exit 5).";
    canvas.backgroundServiceOperations = std::vector{paused, refused};
    // The count has to rise from the first snapshot to the second, here from 0 to 1, for something
    // to have come back. An empty snapshot is also not the same as none, which is what the second
    // record has.
    canvas.postRemovalSnapshot = snapshotWith(0);
    canvas.followUpSnapshot = snapshotWith(1);

    UninstallRecord lumen;
    lumen.id = "A1B2C3D4-0000-4000-8000-000000000002";
    // Thirty hours is longer than any calendar day, so this record falls on an earlier date than
    // `now` at whatever hour the clock stands.
    lumen.createdAt = now - std::chrono::hours(30);
    lumen.identity.name = "Lumen";
    lumen.operations = {operation("/Applications/Lumen.app", "/Users/me/.Trash/Lumen.app", true)};
    return {canvas, lumen};
}

std::unique_ptr<QWidget> buildTrashGallery() {
    return std::make_unique<GalleryPage<LeftoversView>>([](MainWindowBench& bench, LeftoversView& view) {
        const Date now = bench.bench.executor->now();
        // The finished scan result is written straight into the model before the section is
        // chosen, so the rows are there when the pane comes up.
        AppModelTestAccess::set(bench.model->leftovers, LeftoversScanState::scanned({twelveTrashRows(bench.bench.trashFolder(), now)}));
        bench.model->selectSection(AppModel::Section::leftovers);
        // Delivers events still queued from the section change before the clicks are made.
        QCoreApplication::processEvents();
        // The plain click sets the start of the range and the Shift click extends it: 1 through 3
        // inclusive makes three selected rows.
        view.clickRow(1, Qt::NoModifier);
        view.clickRow(3, Qt::ShiftModifier);
    });
}

std::unique_ptr<QWidget> buildHistoryGallery() {
    return std::make_unique<GalleryPage<HistoryView>>([](MainWindowBench& bench, HistoryView& view) {
        const auto records = twoHistoryRecords(bench.bench.executor->now());
        // The list is newest first while history grows by appending, so it is walked backwards:
        // "Lumen" goes in first, "Canvas Studio" last.
        for (auto record = records.rbegin(); record != records.rend(); ++record)
            AppModelTestAccess::appendToHistory(*bench.model, *record);
        // Lets the work set off by the appended records finish before one of them is opened by its
        // identifier.
        bench.settle();
        view.setExpanded(records.front().id, true);
    });
}

std::unique_ptr<QWidget> buildLongNameHistoryGallery() {
    return std::make_unique<GalleryPage<HistoryView>>(
        [](MainWindowBench& bench, HistoryView& view) {
            auto records = twoHistoryRecords(bench.bench.executor->now());
            const std::string name = longApplicationName();
            // Only the name and the first operation are replaced, before anything is appended. The
            // record's identifier stays as it was, and the failed second operation is kept, so the
            // page shows both a long path and an error in the narrower width.
            records.front().identity.name = name;
            records.front().operations.front() =
                operation("/Users/me/Library/Application Support/" + name + "/Cached Data/" + name + ".db",
                          "/Users/me/.Trash/" + name + ".db", true);
            for (auto record = records.rbegin(); record != records.rend(); ++record)
                AppModelTestAccess::appendToHistory(*bench.model, *record);
            bench.settle();
            view.setExpanded(records.front().id, true);
        },
        QSize(620, 620));
}

}  // namespace corvanta
