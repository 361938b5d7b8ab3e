/*
 * Renders a table of widget pages to PNG files, each page once in the light and once in the dark
 * appearance. A table row supplies a file name stem, a function that builds the page and one that
 * brings it into the state to be pictured; main hands both functions to renderInAppearance and
 * writes the image it returns. A failed write does not stop the run: it is reported, the remaining
 * pages are still rendered, and the exit status ends up as 1.
 */
#include "tests/app/kit/DetailGallery.h"
#include "tests/app/kit/DialogsGallery.h"
#include "tests/app/kit/FindingsGallery.h"
#include "tests/app/kit/Gallery.h"
#include "tests/app/kit/MainWindowGallery.h"
#include "tests/app/kit/Rendering.h"
#include "tests/app/kit/ToolPanesGallery.h"
#include "tests/app/kit/SettingsGallery.h"
#include "tests/app/kit/TrashGallery.h"

#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// One row of the page table. Both functions are plain pointers, so a lambda used here must not
// capture anything.
struct Page {
    const char* name;
    std::unique_ptr<QWidget> (*build)();
    void (*enterStates)(QWidget&);
};

// The name becomes part of the file name, so it has to be unique, or a later page would overwrite
// an earlier one. A builder may serve several rows: "detail-sheet" and "main-window-analysed"
// share one and differ only in the state entered afterwards. Pages without a special state just
// let pending events run.
const Page pages[] = {
    {"gallery", corvanta::buildGallery, corvanta::enterGalleryStates},
    {"findings", corvanta::buildFindingsGallery, corvanta::enterFindingsGalleryStates},
    {"detail", corvanta::buildDetailGallery, [](QWidget&) { QApplication::processEvents(); }},
    {"detail-sheet", corvanta::buildAnalysedMainWindowGallery, corvanta::openHowItDecidesFromTheHeader},
    {"main-window", corvanta::buildMainWindowGallery, [](QWidget&) { QApplication::processEvents(); }},
    {"main-window-analysed", corvanta::buildAnalysedMainWindowGallery, [](QWidget&) { QApplication::processEvents(); }},
    {"main-window-card-keyboard", corvanta::buildRemovalCardMainWindowGallery, corvanta::tabToTheCardsDismiss},
    {"bulk-pick", corvanta::buildBulkPickGallery, [](QWidget&) { QApplication::processEvents(); }},
    {"bulk-review", corvanta::buildBulkReviewGallery, [](QWidget&) { QApplication::processEvents(); }},
    {"orphans", corvanta::buildOrphansGallery, corvanta::openOrphansGalleryGuidance},
    {"developer-files", corvanta::buildDeveloperFilesGallery, [](QWidget&) { QApplication::processEvents(); }},
    {"dialogs", corvanta::buildDialogsGallery, corvanta::focusFirstDialog},
    {"cards", corvanta::buildCardsGallery, [](QWidget&) { QApplication::processEvents(); }},
    {"settings", corvanta::buildSettingsGallery, corvanta::settleSettingsGallery},
    {"onboarding", corvanta::buildOnboardingGallery, corvanta::settleSettingsGallery},
    {"trash", corvanta::buildTrashGallery, [](QWidget&) { QApplication::processEvents(); }},
    {"history", corvanta::buildHistoryGallery, [](QWidget&) { QApplication::processEvents(); }},
    {"long-name-main-window", corvanta::buildLongNameMainWindowGallery, [](QWidget&) { QApplication::processEvents(); }},
    {"long-name-bulk-pick", corvanta::buildLongNameBulkPickGallery, [](QWidget&) { QApplication::processEvents(); }},
    {"long-name-bulk-review", corvanta::buildLongNameBulkReviewGallery, [](QWidget&) { QApplication::processEvents(); }},
    {"long-name-history", corvanta::buildLongNameHistoryGallery, [](QWidget&) { QApplication::processEvents(); }},
    {"long-name-dialogs", corvanta::buildLongNameDialogsGallery, [](QWidget&) { QApplication::processEvents(); }},
    {"right-to-left-dialogs", corvanta::buildRightToLeftDialogsGallery, [](QWidget&) { QApplication::processEvents(); }},
};

}  // namespace

// gallery <folder>: writes <page>-light.png and <page>-dark.png into the folder for every page.
int main(int argc, char** argv) {
    // argc counts the program name, so 2 means exactly one folder. Wrong usage returns 2, which
    // keeps it apart from the 1 of a failed write.
    if (argc != 2) {
        std::fprintf(stderr, "usage: gallery <output folder>\n");
        return 2;
    }
    // Qt needs the application object before the first widget is made, so this comes before any
    // builder runs.
    QApplication application(argc, argv);
    const std::filesystem::path folder(argv[1]);
    std::error_code error;
    // The error_code overload does not throw. The code is not read afterwards; a folder that could
    // not be made shows up as failed writes below.
    std::filesystem::create_directories(folder, error);
    int status = 0;
    for (const Page& page : pages) {
        for (const auto appearance : {corvanta::Appearance::light, corvanta::Appearance::dark}) {
            const char* suffix = appearance == corvanta::Appearance::dark ? "-dark.png" : "-light.png";
            const std::string path = (folder / (std::string(page.name) + suffix)).string();
            const QImage image = corvanta::renderInAppearance(appearance, page.build, page.enterStates);
            if (corvanta::writePng(image, path)) {
                // Standard output lists just the files written, and failures go to standard error,
                // so the list can be piped on.
                std::printf("%s\n", path.c_str());
            } else {
                std::fprintf(stderr, "gallery: cannot write %s\n", path.c_str());
                status = 1;
            }
        }
    }
    return status;
}
