/*
 * Fills a home folder with invented applications, the data they keep in the Library, a used Trash
 * and an uninstall history. The tables describe the applications; installApplication() turns an
 * entry into a bundle and writeLibrary() into the files around it, and entries that get only the
 * second become leftovers without an owner. The history is not made up by hand:
 * removeWithCorvanta() runs the real discovery, analysis and removal on one application, so its
 * bundle and files must exist first. Dates are counted back from the moment of generation, and a
 * failure to set ownership or save the history is thrown as a runtime_error.
 */
#include "tools/demo-home/DemoHome.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "kit/analysis/AppAnalyzer.h"
#include "kit/analysis/AppDiscoveryService.h"
#include "kit/common/CommandRunner.h"
#include "kit/history/HistoryStore.h"
#include "kit/removal/RemovalRunner.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/FileFlags.h"
#include "testing/DSStoreWriter.h"
#include "testing/FileFlagsFixtures.h"
#include "testing/IcnsWriter.h"
#include "testing/MacHomeBuilder.h"
#include "testing/MachOWriter.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

// The tables below fill this by position, so a new field belongs at the end. The two flags stand
// side by side, and the compiler would not notice if they were swapped.
struct DemoApplication {
    const char* name;
    const char* identifier;
    const char* team;
    const char* version;
    const char* group = nullptr;   // application group shared with a helper, if any
    bool sandboxed = false;         // keeps its data in a container
    bool launchAgent = false;       // runs a per-user launch agent
    // Total size, shared out over three files by writeLibrary(); 0 means no cache folder is
    // written.
    std::size_t cacheBytes = 0;
};

// The order decides the age: each entry is installed 30 days after the one before it. DemoHomeTest
// expects exactly twelve. Sizes are written as KiB shifted to bytes, so 64 << 10 is 65,536.
const DemoApplication installed[] = {
    {"Northwind Mail", "com.northwind.mail", "NWND4X7Q2A", "5.2.1", "NWND4X7Q2A.com.northwind.shared", false, true, 1152 << 10},
    {"Lumen Notes", "com.lumenlabs.notes", "LUMN82KD5P", "3.8", nullptr, true, false, 144 << 10},
    {"Inkwell", "com.inkwell.editor", "INKW3L1P9Z", "2.14.0", nullptr, true, false, 64 << 10},
    {"Tidewave Music", "com.tidewave.music", "TDWV6M3N1Q", "1.9.4", nullptr, false, true, 2880 << 10},
    {"Orbit VPN", "com.orbitvpn.client", "ORBT5V2P8K", "4.0.3", "ORBT5V2P8K.com.orbitvpn", false, true, 64 << 10},
    {"Quill Writer", "com.quillapps.writer", "QUIL7W4R2T", "7.1", nullptr, true, false, 72 << 10},
    {"Cartographer", "com.cartographer.maps", "CRTG9M1A4S", "2.0.8", nullptr, false, false, 1536 << 10},
    {"Beacon Chat", "com.beaconhq.chat", "BCNH2C8T5R", "24.11.2", nullptr, false, true, 5000 << 10},
    {"Vault Passwords", "com.vaultsoft.passwords", "VLTS4P6W3D", "8.10.1", "VLTS4P6W3D.com.vaultsoft.vault", true, true, 512 << 10},
    {"Fernwood Photos", "com.fernwood.photos", "FRNW1P7H6T", "3.3.0", nullptr, true, false, 5000 << 10},
    {"Stackyard", "com.stackyard.ide", "STKY8D2E4V", "2026.3", nullptr, false, false, 2304 << 10},
    {"Pocket Timer", "com.pockettools.timer", "PCKT3T9M1R", "1.2", nullptr, true, false, 0},
};

// Removed by dragging them to the Trash long ago: only their leftovers remain.
const DemoApplication removedLongAgo[] = {
    {"Driftwood Sync", "com.driftwood.sync", "DRFT6S1Y9C", "2.4", nullptr, false, true, 432 << 10},
    {"Halcyon Weather", "com.halcyon.weather", "HLCN2W5T7R", "1.6", nullptr, true, false, 96 << 10},
};

// Removed with Corvanta, so that the history has an entry that can be put back.
const DemoApplication removedWithCorvanta = {"Pixel Arcade", "com.pixelarcade.games", "PXLA9G3M6E", "1.0.5", nullptr,
                                             false, false, 216 << 10};

// Counts days of 24 hours, so the time of day may shift by an hour across a clock change. A
// negative number would give a date in the future.
Date daysAgo(int days) { return std::chrono::system_clock::now() - std::chrono::hours(24 * days); }

// Both slices carry the same signature, so identifier, team and entitlements read the same
// whichever slice is looked at. Entitlements are filled in only for an application that shares a
// group.
std::string signedExecutable(const DemoApplication& application) {
    MachOWriter::Signature signature{application.identifier, std::string(application.team), std::nullopt};
    if (application.group != nullptr) signature.entitlements = MachOWriter::entitlements({application.group});
    const std::string arm = MachOWriter::thin({true, ByteOrder::little, signature});
    const std::string intel = MachOWriter::thin({true, ByteOrder::little, signature});
    return MachOWriter::fat({arm, intel});
}

// A rounded tile in a colour of its own with a light disc, so that each demo application is told apart.
std::string demoIcon(std::string_view identifier) {
    // A hue in whole degrees, 0 to 359. The hash is the standard library's own, so another library
    // may give the same identifier another colour.
    const double hue = double(std::hash<std::string_view>{}(identifier) % 360);
    // Converts hue and lightness to one colour channel at a saturation of 0.5; offsets 0, 8 and 4
    // give red, green and blue. With hue 0 and lightness 0.62, red has k = 0 and becomes 0.62 +
    // 0.19 = 0.81, or 207, while green and blue become 0.62 - 0.19 = 0.43, or 110.
    const auto channel = [&](double offset, double lightness) {
        const double k = std::fmod(offset + hue / 30.0, 12.0);
        const double value = lightness - 0.5 * std::min(lightness, 1 - lightness) *
                                             std::max(-1.0, std::min({k - 3, 9 - k, 1.0}));
        return std::uint8_t(std::lround(255 * value));
    };
    std::vector<IconPixel> pixels(std::size_t(icnsSide * icnsSide));
    constexpr double inset = 12, radius = 26, centre = icnsSide / 2.0, disc = 26;
    for (int y = 0; y < icnsSide; ++y) {
        // Shades the tile from 0.62 in the top row to just above 0.40 in the bottom one.
        const double lightness = 0.62 - 0.22 * y / icnsSide;
        const IconPixel tile{channel(0, lightness), channel(8, lightness), channel(4, lightness), 255};
        for (int x = 0; x < icnsSide; ++x) {
            // Distance outside the rounded tile, and from the disc's centre, at the pixel's centre.
            const double px = x + 0.5, py = y + 0.5;
            // Measures from an inner square whose corners are the centres of the tile's rounded
            // corners; inside it both distances are 0. Subtracting the radius makes the result
            // negative inside the tile and 0 on its edge. On the middle row the edge gives dx =
            // 26, dy = 0 and so 26 - 26 = 0.
            const double dx = std::max(std::abs(px - centre) - (centre - inset - radius), 0.0);
            const double dy = std::max(std::abs(py - centre) - (centre - inset - radius), 0.0);
            const double outside = std::hypot(dx, dy) - radius;
            const double fromCentre = std::hypot(px - centre, py - centre) - disc;
            // Smooths the edges over one pixel: a distance of 0 covers half, -0.5 or less covers
            // fully and 0.5 or more not at all. The disc stops at 0.9, so some of the tile's
            // colour shows through.
            const double tileCover = std::clamp(0.5 - outside, 0.0, 1.0);
            const double discCover = std::clamp(0.5 - fromCentre, 0.0, 1.0) * 0.9;
            IconPixel& pixel = pixels[std::size_t(y * icnsSide + x)];
            // Moves a channel towards white and cannot pass 255. Under the full disc, 207 becomes
            // 207 + 48 * 0.9 = 250.2, stored as 250.
            const auto mix = [&](std::uint8_t base) { return std::uint8_t(std::lround(base + (255 - base) * discCover)); };
            pixel = {mix(tile.red), mix(tile.green), mix(tile.blue), std::uint8_t(std::lround(255 * tileCover))};
        }
    }
    return icnsFile(pixels);
}

// Returns the path of the finished bundle. The application's name serves as bundle name and
// executable name alike, and writeLibrary() builds the launch agent's program path from it, so the
// two functions must agree on it.
std::string installApplication(const MacHomeBuilder& home, const DemoApplication& application, int age) {
    const std::string executable = application.name;
    return home.app(std::string("Applications/") + application.name + ".app")
        .identifier(application.identifier)
        .name(application.name)
        .version(application.version)
        .info("CFBundleVersion", std::string(application.version))
        .info("LSMinimumSystemVersion", "13.0")
        .executable(executable, signedExecutable(application))
        .info("CFBundleIconFile", "AppIcon")
        .fileContents("Contents/Resources/AppIcon.icns", demoIcon(application.identifier))
        .file("Contents/Resources/Assets.car", 640 << 10)
        .file("Contents/Frameworks/Sparkle.framework/Versions/B/Sparkle", 320 << 10)
        .file("Contents/_CodeSignature/CodeResources", 24 << 10)
        .binaryPlist()
        .modified(daysAgo(age))
        .build();
}

// Does not need the bundle to exist. For applications removed long ago it is called alone, which
// is what leaves their files without an owner.
void writeLibrary(const MacHomeBuilder& home, const DemoApplication& application, int age) {
    const std::string id = application.identifier;
    const std::string name = application.name;
    // Data looks more recent than the installation: an age of 400 days gives 400 / 3 = 133 days
    // since last use, rounded down.
    const auto used = daysAgo(age / 3);
    home.plist("Library/Preferences/" + id + ".plist",
               PlistValue::Dictionary{{"NSWindow Frame main", "120 200 1100 720 0 0 1512 944 "},
                                      {"SUEnableAutomaticChecks", true},
                                      {"LastLaunchVersion", std::string(application.version)}},
               PlistFormat::binary, used);
    // One half and two quarters: 144 << 10 is 147,456 bytes, split into 73,728 and twice 36,864.
    if (application.cacheBytes > 0) {
        home.file("Library/Caches/" + id + "/Cache.db", application.cacheBytes / 2, used);
        home.file("Library/Caches/" + id + "/fsCachedData/3F2A9C1E-0B7D", application.cacheBytes / 4, used);
        home.file("Library/Caches/" + id + "/fsCachedData/81D04E6A-55C2", application.cacheBytes / 4, used);
    }
    home.file("Library/HTTPStorages/" + id + "/httpstorages.sqlite", 16 << 10, used);
    home.file("Library/Saved Application State/" + id + ".savedState/windows.plist", 2 << 10, used);
    home.file("Library/Logs/" + name + "/" + name + ".log", 240 << 10, used);
    // A sandboxed application keeps its documents and support files in a container named after its
    // identifier, the others directly in Application Support. The files written above are made for
    // both kinds.
    if (application.sandboxed) {
        const std::string container = "Library/Containers/" + id;
        home.plist(container + "/.com.apple.containermanagerd.metadata.plist",
                   PlistValue::Dictionary{{"MCMMetadataIdentifier", id}, {"MCMMetadataContentClass", 2}});
        home.file(container + "/Data/Library/Preferences/" + id + ".plist", 4 << 10, used);
        home.file(container + "/Data/Library/Application Support/" + name + "/Library.sqlite", 900 << 10, used);
        home.file(container + "/Data/Documents/Welcome.txt", 2 << 10, used);
    } else {
        home.file("Library/Application Support/" + name + "/Settings.json", 3 << 10, used);
        home.file("Library/Application Support/" + name + "/Data/store.sqlite", 1200 << 10, used);
    }
    // The folder bears the same group string that signedExecutable() puts into the entitlements.
    // That string does not contain the application's full identifier, so the name alone does not
    // tie the folder to it.
    if (application.group != nullptr) {
        home.file(std::string("Library/Group Containers/") + application.group + "/Library/Preferences/shared.plist",
                  1 << 10, used);
    }
    // The agent starts the executable inside the bundle, so for Driftwood Sync it points at a
    // program that is not there. It is dated like the installation, not like the last use.
    if (application.launchAgent) {
        home.plist("Library/LaunchAgents/" + id + ".agent.plist",
                   PlistValue::Dictionary{
                       {"Label", id + ".agent"},
                       {"ProgramArguments",
                        PlistValue::Array{home.path("Applications/" + name + ".app/Contents/MacOS/" + name),
                                          "--background"}},
                       {"RunAtLoad", true}},
                   PlistFormat::xml, daysAgo(age));
    }
}

// Put back records name folders from the volume's root without the leading slash, so /Users/me
// becomes Users/me. The path must be absolute; an empty one makes substr throw.
std::string relativeToRoot(const std::string& path) { return path.substr(1); }

void fillTrash(const MacHomeBuilder& home) {
    struct TrashedDocument {
        const char* trashName;
        const char* originalFolder;
        const char* originalName;
        // 0 marks a folder, which is created by writing a file inside it.
        std::size_t size;
    };
    // The invoice has a different name in the Trash than it had in Downloads, so putting it back
    // must use the recorded name and not the one on disk.
    const TrashedDocument documents[] = {
        {"Quarterly Report.pdf", "Documents", "Quarterly Report.pdf", 64 << 10},
        {"Screenshot 2026-11-03 at 10.14.22.png", "Desktop", "Screenshot 2026-11-03 at 10.14.22.png", 640 << 10},
        {"Invoice 2 2.pdf", "Downloads", "Invoice 2.pdf", 96 << 10},
        {"Old Drafts", "Documents", "Old Drafts", 0},
    };
    // Collected for all items first, because the .DS_Store is written once, at the end of this
    // function.
    std::vector<DSStoreWriter::Record> records;
    for (const auto& document : documents) {
        const std::string trashPath = std::string(".Trash/") + document.trashName;
        if (document.size == 0)
            home.file(trashPath + "/Chapter 1.txt", 12 << 10, daysAgo(40));
        else
            home.file(trashPath, document.size, daysAgo(9));
        for (auto& record : DSStoreWriter::putBack(document.trashName,
                                                   relativeToRoot(home.path(document.originalFolder)) + "/",
                                                   document.originalName))
            records.push_back(std::move(record));
    }

    // Locked by its owner in the file manager: needs unlocking before it can be deleted.
    const std::string locked = home.file(".Trash/Tax Notes 2024.rtf", 20 << 10, daysAgo(30));
    // Set last, after the file's contents and date are in place, since a locked file is not meant
    // to change any more.
    setFlagsAtPath(locked, FileFlags::UF_IMMUTABLE);

    // What a privileged installer left and the user threw away: a helper tool and its daemon.
    const std::string tool = home.file(".Trash/com.driftwood.sync.helper", 800 << 10, daysAgo(60));
    home.plist(".Trash/com.driftwood.sync.helper.plist",
               PlistValue::Dictionary{{"Label", "com.driftwood.sync.helper"},
                                      {"MachServices", PlistValue::Dictionary{{"com.driftwood.sync.helper", true}}}},
               PlistFormat::xml, daysAgo(60));
    // Root-owned as a system installer leaves it; only possible when generating as root. Put back
    // knows it only from the .DS_Store.
    if (::getuid() == 0 && ::lchown(tool.c_str(), 0, 0) != 0) throw std::runtime_error("cannot own " + tool);
    // One record holds the original folder and the other the original name. The folder is the
    // system's /Library, not the one in the home, and the helper's plist gets no such records.
    records.push_back(DSStoreWriter::ustr("com.driftwood.sync.helper", "ptbL", "Library/PrivilegedHelperTools/"));
    records.push_back(DSStoreWriter::ustr("com.driftwood.sync.helper", "ptbN", "com.driftwood.sync.helper"));
    home.textFile(".Trash/.DS_Store", DSStoreWriter::write(records));
}

// Analyses the application and moves its recommended findings to the Trash as the application
// does, recording the removal in the history.
void removeWithCorvanta(const MacHomeBuilder& home, const std::string& appPath) {
    // Points HOME at the demo home for the length of this function, so that code which looks up
    // the home finds this one.
    ScopedEnvironment homeVariable("HOME", home.home());
    const AppDiscoveryService discovery({FileURL::directory(home.path("Applications"))});
    // Discovered while the application is still in place, so the list handed to the analysis
    // includes it.
    const auto installedApplications = discovery.discover();
    const auto application = AppDiscoveryService::makeApplication(FileURL::directory(appPath));
    const AppAnalyzer analyzer;
    const AnalysisSnapshot snapshot = analyzer.analyze(application, installedApplications);

    std::vector<FileFinding> chosen;
    for (const auto& finding : snapshot.findings) {
        // Findings of any other confidence stay where they are, even if they could be selected.
        const bool recommended = finding.confidence == FindingConfidence::safeToRemove ||
                                 finding.confidence == FindingConfidence::probablyLeftover;
        if (finding.isSelectable() && recommended) chosen.push_back(finding);
    }
    const CommandRunner commands;
    RemovalRunner runner{TrashService{}, BackgroundServiceController(commands)};
    // Names the demo's Trash outright, so the items land beside those from fillTrash().
    runner.trashService.trashDirectory = FileURL::directory(home.path(".Trash"));
    const auto transaction = runner.perform(chosen, snapshot.identity, false);
    HistoryStore history(FileURL::file(home.path("Library/Application Support/Corvanta/history.json")));
    // Dated when its items went to the Trash (their change times), so that put back matches them.
    if (!history.append(RemovalRunner::makeRecord(transaction, snapshot, std::nullopt, std::chrono::system_clock::now())))
        throw std::runtime_error("cannot write the uninstall history");
}

}  // namespace

// Expects an absolute path, because the put back records drop its first character. The returned
// application paths follow the order of the table, and removedApplication names a bundle that has
// already gone to the Trash when this returns.
DemoHome generateDemoHome(const std::string& homePath) {
    MacHomeBuilder home(homePath);
    home.standardFolders();
    DemoHome demo;
    demo.home = homePath;

    // Runs from 400 days for the first application down to 70 for the twelfth. A fifteenth would
    // get 400 - 14 * 30 = -20, a date in the future.
    int age = 400;
    for (const auto& application : installed) {
        demo.applications.push_back(installApplication(home, application, age));
        writeLibrary(home, application, age);
        age -= 30;
    }
    // No bundle is installed for these, so only their library files exist.
    for (const auto& application : removedLongAgo) writeLibrary(home, application, 500);

    demo.removedApplication = installApplication(home, removedWithCorvanta, 200);
    writeLibrary(home, removedWithCorvanta, 200);
    fillTrash(home);
    // Comes last, since the analysis needs the application's bundle and library files as well as
    // the other installed applications.
    removeWithCorvanta(home, demo.removedApplication);
    return demo;
}

}  // namespace corvanta
