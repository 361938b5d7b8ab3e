// The engine's outputs on a small generated home and Trash, against texts recorded from the engine
// before it was tuned for speed: a change in what the analysis, the orphan scan, discovery or the
// Trash scan report shows here. Sizes are left out, as they depend on the file system.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <string_view>

#include "kit/analysis/AppAnalyzer.h"
#include "kit/analysis/AppDiscoveryService.h"
#include "kit/orphans/OrphanScanner.h"
#include "kit/trash/LeftoversScanner.h"
#include "tests/kit/GeneratedHomeOutputGolden.h"
#include "testing/DSStoreWriter.h"
#include "testing/EngineOutputText.h"
#include "testing/FixtureFiles.h"
#include "testing/GeneratedMacHome.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

// Compares the whole text exactly. A mismatch is a non-fatal failure, so the comparisons after it
// in the same test still run. The full text goes to a file such as trash.actual.txt, ready to be
// compared with the recorded one.
void expectRecordedText(const std::string& actual, std::string_view recorded, const std::string& name) {
    if (actual == recorded) return;
    const std::string path = ::testing::TempDir() + name + ".actual.txt";
    std::ofstream(path) << actual;
    ADD_FAILURE() << name << " differs from the recorded text; this run's text is in " << path;
}

// Eight vendors with four applications give 32 identities, of which the recorded discovery text
// lists 29. Changing these numbers changes the recorded texts as well.
GeneratedHomeShape smallShape() {
    GeneratedHomeShape shape;
    shape.vendors = 8;
    shape.applicationsPerVendor = 4;
    shape.cacheFilesPerApplication = 2;
    return shape;
}

class GeneratedHomeOutputTest : public ::testing::Test {
protected:
    GeneratedHomeOutputTest() : generated_(generateMacHome(folder_.path(), smallShape())), home_("HOME", folder_.path()) {}

    // Looks only in the generated Applications folder, so software installed on the machine
    // running the test can't enter the result.
    std::vector<InstalledApplication> discover() const {
        return AppDiscoveryService({FileURL::directory(folder_.path() + "/Applications")}).discover();
    }
    // The temporary folder's path differs between runs; it is passed along so that the text can
    // show ~ in its place.
    EngineOutputText text() const { return {folder_.path(), false}; }

    // Declaration order matters: members are initialised in this order, and both the generated
    // home and the HOME value need the folder's path. Destruction runs in reverse, so the folder
    // goes last.
    TemporaryFolder folder_;
    GeneratedHome generated_;
    ScopedEnvironment home_;
};

TEST_F(GeneratedHomeOutputTest, DiscoveryAnalysisAndOrphanScanReportWhatWasRecorded) {
    const auto installed = discover();
    expectRecordedText(text().applications(installed), golden::discovery, "discovery");

    const auto sample = std::find_if(installed.begin(), installed.end(), [&](const InstalledApplication& application) {
        return application.url.path == generated_.sampleApplicationPath;
    });
    // Stops the test before the end iterator would be dereferenced below.
    ASSERT_NE(sample, installed.end());
    expectRecordedText(text().analysis(AppAnalyzer().analyze(*sample, installed)), golden::analysis, "analysis");

    // This application is absent from the installed list, but its files are still in the home.
    // Naming it as removed is what gives its group the uninstall history line and a stronger label
    // than the Vendor3 and Vendor5 groups.
    const std::vector<AppIdentity> removed{
        {"Vendor1 App3", "com.vendor1.app3", std::nullopt, std::nullopt, {}, std::nullopt, std::nullopt}};
    expectRecordedText(text().orphanGroups(OrphanScanner{}.scan(installed, removed, {}).groups), golden::orphans,
                       "orphans");
}

// Block-sized contents of distinct odd block counts, so that a folder's own size (none on some
// file systems, a block on others) never changes the order.
std::string blocks(int count) { return std::string(static_cast<std::size_t>(count) * 4096, 'b'); }

TEST_F(GeneratedHomeOutputTest, TrashScanReportsWhatWasRecorded) {
    const std::string trash = folder_.path() + "/.Trash";
    std::vector<DSStoreWriter::Record> records;
    const auto recordPutBack = [&](const std::string& name, const std::string& parent, const std::string& original) {
        // One item can need several records, so they are all gathered here and written together at
        // the end.
        for (auto& record : DSStoreWriter::putBack(name, parent, original)) records.push_back(std::move(record));
    };
    // Empty files sort by name alone: case, accents, digits and scripts decide.
    const std::vector<std::string> emptyNames{"report.txt", "Report 2.txt", "Résumé.pdf", "resume.pdf",
                                              "Zeta",       "ångström",     "Document 10", "document 9",
                                              "日本語.txt", "Ωmega",        "_underscore", "2024 Taxes"};
    for (std::size_t index = 0; index < emptyNames.size(); ++index) {
        fixture::writeFile(trash + "/" + emptyNames[index], "");
        // Leaves out indices 2, 5, 8 and 11 (Résumé.pdf, ångström, 日本語.txt and 2024 Taxes), so
        // that rows without an original folder are covered too.
        if (index % 3 != 2) recordPutBack(emptyNames[index], "Users/u/Documents/", emptyNames[index]);
    }
    for (int index = 0; index < 4; ++index) {
        const std::string name = "Archive " + std::to_string(index) + ".zip";
        // The archives hold 1, 3, 5 and 7 blocks, that is 4096 to 28672 bytes.
        fixture::writeFile(trash + "/" + name, blocks(2 * index + 1));
        // All four share one original name, which shows that a row uses the name in the Trash.
        recordPutBack(name, "Users/u/Downloads/", "Archive.zip");
    }
    for (int index = 0; index < 4; ++index) {
        const std::string name = "Project " + std::to_string(index);
        // The projects hold 2, 4, 6 and 8 blocks, two levels down, so the scan has to add up
        // nested contents.
        fixture::writeFile(trash + "/" + name + "/src/main.c", blocks(2 * index + 2));
        fixture::writeFile(trash + "/" + name + "/README", "");
        // Odd projects come from Developer; even ones name .Trash itself as their parent, which is
        // reported as /.Trash.
        recordPutBack(name, index % 2 ? "Users/u/Developer/" : ".Trash/", name);
    }
    fixture::writeFile(trash + "/Old Application.app/Contents/Info.plist", "");
    // The target does not exist: the link must still be listed, as a Symlink, and not be dropped.
    ASSERT_EQ(::symlink("/nowhere", (trash + "/Dangling link").c_str()), 0);
    // Written last, once every record has been collected.
    fixture::writeFile(trash + "/.DS_Store", DSStoreWriter::write(records, 4));

    // The records hold parents without a leading slash; with "/" given for this root,
    // "Users/u/Downloads/" is reported as /Users/u/Downloads.
    const std::vector<TrashLocator::Root> roots = {{trash, "/", true}};
    // The items were created moments ago and the current time is passed in, hence "Trashed today"
    // on every recorded row.
    const auto scanned =
        LeftoversScanner::scan({}, roots, std::chrono::system_clock::now(), folder_.path(), Calendar::current());
    expectRecordedText(text().leftoverRows(scanned.result.rows), golden::trash, "trash");
}

}  // namespace
}  // namespace corvanta
