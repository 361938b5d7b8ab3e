/*
 * Generates a Mac home with many applications and their Library items, the same for the same
 * shape. `generateMacHome` lays out the fixed folders, then goes through vendors and their
 * applications: Library items are written for each application, the bundle only for those that
 * stay installed. Everything goes through one `TreeWriter`, whose running count yields the totals
 * in the result. An application's index decides which optional parts it gets.
 */
#include "testing/GeneratedMacHome.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/plist/PropertyList.h"
#include "testing/MachOWriter.h"

namespace corvanta {
namespace {

// Entries each application brings besides its cache files, on average: about 70 in the Library,
// a dozen in its bundle and its share of the vendor's group container.
constexpr std::size_t entriesPerApplicationBesidesCaches = 83;

// Writes below one folder with plain system calls, counting what it writes.
class TreeWriter {
public:
    explicit TreeWriter(std::string root) : root_(std::move(root)) {}

    // Counts successful write steps rather than distinct paths, so writing the same path twice
    // would count twice.
    std::size_t entries() const { return entries_; }

    void folder(const std::string& relative) {
        // Creates one level only, so callers have to make parents first. A folder that is already
        // there is accepted and still counted.
        if (::mkdir(path(relative).c_str(), 0755) != 0 && errno != EEXIST) refuse("create", relative);
        ++entries_;
    }
    void file(const std::string& relative, const std::string& bytes = {}) {
        const int fd = ::open(path(relative).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) refuse("create", relative);
        // One write call has to take all the bytes; a partial write is treated as a failure, not
        // continued.
        const bool written = bytes.empty() || ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ::close(fd);
        if (!written) refuse("write", relative);
        ++entries_;
    }
    void link(const std::string& relative, const std::string& target) {
        // Fails when the link already exists, unlike folders and files, so a home containing
        // framework links cannot be generated again in the same place.
        if (::symlink(target.c_str(), path(relative).c_str()) != 0) refuse("link", relative);
        ++entries_;
    }
    void plist(const std::string& relative, const PlistValue& value) { file(relative, binaryPropertyList(value)); }
    void xmlPlist(const std::string& relative, const PlistValue& value) { file(relative, xmlPropertyList(value)); }

private:
    std::string path(const std::string& relative) const { return relative.empty() ? root_ : root_ + "/" + relative; }
    [[noreturn]] void refuse(const std::string& step, const std::string& relative) const {
        throw std::runtime_error("generated home: cannot " + step + " " + relative + ": " + std::strerror(errno));
    }

    std::string root_;
    std::size_t entries_ = 0;
};

// Pads to two characters: 7 gives "07". Callers reduce the value modulo 100 first, as larger
// numbers would come out longer.
std::string twoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// The index runs across all vendors and does not restart with each one; `group` names the
// container that the vendor's applications share.
struct GeneratedApplication {
    std::string identifier;
    std::string name;
    std::string team;
    std::string group;
    int index = 0;
};

// The version comes from the identifier's length, which varies it without random values:
// "com.vendor7.app3" has 16 characters and gives "1.6".
PlistValue infoDictionary(const std::string& identifier, const std::string& name, const std::string& executable) {
    return PlistValue::Dictionary{{"CFBundleIdentifier", identifier},
                                  {"CFBundleName", name},
                                  {"CFBundleExecutable", executable},
                                  {"CFBundlePackageType", "APPL"},
                                  {"CFBundleShortVersionString", "1." + std::to_string(identifier.size() % 10)}};
}

// An embedded bundle with its own Info.plist and signed executable, inside `parent` (relative).
void writeEmbeddedBundle(TreeWriter& tree, const std::string& folder, const std::string& identifier,
                         const std::string& name, const std::string& team) {
    tree.folder(folder);
    tree.folder(folder + "/Contents");
    // The name is passed as the executable as well, so it has to match the file written to
    // Contents/MacOS below.
    tree.xmlPlist(folder + "/Contents/Info.plist", infoDictionary(identifier, name, name));
    tree.folder(folder + "/Contents/MacOS");
    tree.file(folder + "/Contents/MacOS/" + name,
              MachOWriter::thin({.signature = MachOWriter::Signature{identifier, team, std::nullopt}}));
}

void writeBundle(TreeWriter& tree, const GeneratedApplication& application) {
    const std::string bundle = "Applications/" + application.name + ".app";
    const std::string contents = bundle + "/Contents";
    tree.folder(bundle);
    tree.folder(contents);
    tree.xmlPlist(contents + "/Info.plist", infoDictionary(application.identifier, application.name, application.name));
    tree.file(contents + "/PkgInfo", "APPL????");
    tree.folder(contents + "/MacOS");
    // The entitlements name the same group as the vendor's folder in Group Containers, which ties
    // the shared files to the application.
    tree.file(contents + "/MacOS/" + application.name,
              MachOWriter::thin({.signature = MachOWriter::Signature{application.identifier, application.team,
                                                                     MachOWriter::entitlements({application.group})}}));
    tree.folder(contents + "/Resources");
    for (const char* resource : {"AppIcon.icns", "Assets.car", "MainMenu.nib"}) tree.file(contents + "/Resources/" + resource);

    // Helpers, services and frameworks follow remainders by 3, 4 and 5, so the combinations repeat
    // every 60 applications. Index 0 has all three, index 38 has none.
    if (application.index % 3 == 0) {
        tree.folder(contents + "/Library");
        tree.folder(contents + "/Library/LoginItems");
        writeEmbeddedBundle(tree, contents + "/Library/LoginItems/" + application.name + " Helper.app",
                            application.identifier + ".helper", application.name + " Helper", application.team);
    }
    if (application.index % 4 == 0) {
        tree.folder(contents + "/XPCServices");
        writeEmbeddedBundle(tree, contents + "/XPCServices/Downloader.xpc", application.identifier + ".downloader",
                            "Downloader", application.team);
    }
    if (application.index % 5 == 0) {
        const std::string framework = contents + "/Frameworks/Sparkle.framework";
        tree.folder(contents + "/Frameworks");
        tree.folder(framework);
        tree.folder(framework + "/Versions");
        tree.folder(framework + "/Versions/B");
        tree.folder(framework + "/Versions/B/Resources");
        tree.xmlPlist(framework + "/Versions/B/Resources/Info.plist",
                      infoDictionary("org.sparkle-project.Sparkle", "Sparkle", "Sparkle"));
        // The target is relative to the link's own folder, so it still resolves if the home is
        // moved.
        tree.link(framework + "/Versions/Current", "B");
        tree.folder(framework + "/Versions/B/XPCServices");
        writeEmbeddedBundle(tree, framework + "/Versions/B/XPCServices/Installer.xpc",
                            "org.sparkle-project.InstallerLauncher", "Installer", application.team);
    }
}

// Writes what an application leaves in the Library, using the identifier for some locations and
// the plain name for others. Without the cache files, this makes about 70 entries on average;
// changing the amounts here also calls for a new `entriesPerApplicationBesidesCaches`, or
// `ofAbout` misses its target.
void writeLibraryItems(TreeWriter& tree, const GeneratedHomeShape& shape, const GeneratedApplication& application) {
    const std::string& identifier = application.identifier;
    const std::string& name = application.name;
    const int index = application.index;
    const std::string cache = "Library/Caches/" + identifier;
    tree.folder(cache);
    tree.file(cache + "/Cache.db", std::string(512, 'c'));
    tree.file(cache + "/Cache.db-wal");
    tree.folder(cache + "/fsCachedData");
    // The suffix is the application's index modulo 100: file 12 of application 107 is "12-07".
    for (int file = 0; file < shape.cacheFilesPerApplication; ++file)
        tree.file(cache + "/fsCachedData/" + std::to_string(file) + "-" + twoDigits(index % 100));

    tree.plist("Library/Preferences/" + identifier + ".plist", PlistValue::Dictionary{{"LastLaunch", index}});
    if (index % 4 == 0)
        tree.file("Library/Preferences/ByHost/" + identifier + ".0A1B2C3D-" + std::to_string(index) + ".plist");

    // Every second application has a container, which adds 35 entries: the container folder, its
    // metadata, three nested folders and 30 files. It therefore counts as 17.5 in the average.
    if (index % 2 == 0) {
        const std::string container = "Library/Containers/" + identifier;
        tree.folder(container);
        tree.plist(container + "/.com.apple.containermanagerd.metadata.plist",
                   PlistValue::Dictionary{{"MCMMetadataIdentifier", identifier},
                                          {"MCMMetadataContentClass", 2},
                                          {"MCMMetadataUUID", "6B29FC40-CA47-1067-B31D-00DD010662DA"}});
        tree.folder(container + "/Data");
        tree.folder(container + "/Data/Library");
        tree.folder(container + "/Data/Library/Caches");
        for (int file = 0; file < 30; ++file) tree.file(container + "/Data/Library/Caches/blob" + std::to_string(file));
    }

    // Support files and logs are filed under the name, not the identifier. Only the database
    // inside carries the identifier.
    const std::string support = "Library/Application Support/" + name;
    tree.folder(support);
    tree.folder(support + "/Sessions");
    for (int file = 0; file < 20; ++file) tree.file(support + "/Sessions/session" + std::to_string(file) + ".json");
    tree.file(support + "/Settings.json", "{}");
    tree.file(support + "/" + identifier + ".sqlite");

    tree.folder("Library/Logs/" + name);
    for (int file = 0; file < 8; ++file) tree.file("Library/Logs/" + name + "/" + name + "-" + std::to_string(file) + ".log");

    const std::string state = "Library/Saved Application State/" + identifier + ".savedState";
    tree.folder(state);
    tree.file(state + "/data.data");
    tree.file(state + "/windows.plist");

    tree.folder("Library/HTTPStorages/" + identifier);
    tree.file("Library/HTTPStorages/" + identifier + "/httpstorages.sqlite");
    tree.folder("Library/WebKit/" + identifier);
    tree.folder("Library/WebKit/" + identifier + "/WebsiteData");
    for (int file = 0; file < 6; ++file) tree.file("Library/WebKit/" + identifier + "/WebsiteData/item" + std::to_string(file));
    if (index % 3 == 0) tree.file("Library/Cookies/" + identifier + ".binarycookies");
    if (index % 10 == 0) {
        // The program path starts at /Applications, not at the generated home.
        tree.plist("Library/LaunchAgents/" + identifier + ".agent.plist",
                   PlistValue::Dictionary{{"Label", identifier + ".agent"},
                                          {"ProgramArguments",
                                           PlistValue::Array{"/Applications/" + name + ".app/Contents/MacOS/agent"}}});
    }
}

}  // namespace

// Aims at 250 entries per application, with 100 to 800 applications, and fills the rest with cache
// files. 100'000 entries give 400 applications from 80 vendors, 250 entries each, so 167 cache
// files. For 5'000, the minimum of 100 applications leaves 50 each and no cache files, so the
// result is larger than asked.
GeneratedHomeShape GeneratedHomeShape::ofAbout(std::size_t entries) {
    const std::size_t applications = std::clamp<std::size_t>(entries / 250, 100, 800);
    const std::size_t perApplication = entries / applications;
    GeneratedHomeShape shape;
    shape.applicationsPerVendor = 5;
    shape.vendors = static_cast<int>(applications / 5);
    // The comparison comes before the subtraction because the values are unsigned: 50 - 83 would
    // wrap to a huge number.
    shape.cacheFilesPerApplication = static_cast<int>(
        perApplication > entriesPerApplicationBesidesCaches ? perApplication - entriesPerApplicationBesidesCaches : 0);
    return shape;
}

// `home` itself must already exist, since the first step creates a folder directly inside it.
GeneratedHome generateMacHome(const std::string& home, const GeneratedHomeShape& shape) {
    TreeWriter tree(home);
    tree.folder("Applications");
    tree.folder("Library");
    // The order matters for nested names: "Preferences" has to come before "Preferences/ByHost".
    for (const char* folder : {"Application Support", "Caches", "Preferences", "Preferences/ByHost", "Containers",
                               "Group Containers", "Saved Application State", "HTTPStorages", "WebKit", "Cookies",
                               "Logs", "LaunchAgents", "Application Scripts"})
        tree.folder(std::string("Library/") + folder);

    GeneratedHome generated;
    generated.home = home;
    // The sample is a fixed choice, so the shape needs at least 8 vendors with 4 applications each
    // for it to exist. The minimum of `ofAbout`, 20 vendors with 5 each, meets this.
    generated.sampleBundleIdentifier = "com.vendor7.app3";
    generated.sampleName = "Vendor7 App3";
    generated.sampleApplicationPath = home + "/Applications/Vendor7 App3.app";

    // Starts at 1 for the Applications folder itself, which is written before the loop.
    std::size_t bundleEntries = 1;
    int index = 0;
    for (int vendor = 0; vendor < shape.vendors; ++vendor) {
        const std::string vendorIdentifier = "com.vendor" + std::to_string(vendor);
        // Vendor 7 gives "TEAM07XYZ" and the group "TEAM07XYZ.com.vendor7.shared". Vendors 7 and
        // 107 share a team, but their groups differ through the vendor identifier.
        const std::string team = "TEAM" + twoDigits(vendor % 100) + "XYZ";
        const std::string group = team + "." + vendorIdentifier + ".shared";
        tree.folder("Library/Group Containers/" + group);
        for (int file = 0; file < 10; ++file) tree.file("Library/Group Containers/" + group + "/shared" + std::to_string(file));
        for (int application = 0; application < shape.applicationsPerVendor; ++application, ++index) {
            const GeneratedApplication generatedApplication{
                vendorIdentifier + ".app" + std::to_string(application),
                "Vendor" + std::to_string(vendor) + " App" + std::to_string(application), team, group, index};
            // Written before the removal check, so a removed application leaves its Library items
            // behind without a bundle.
            writeLibraryItems(tree, shape, generatedApplication);
            // Picks the last of each run: 10 removes indexes 9, 19, 29 and so on, while 0 removes
            // none. The sample is kept even when its turn comes, as with index 38 and a value of
            // 13.
            const bool removed = shape.removedEvery > 0 && index % shape.removedEvery == shape.removedEvery - 1 &&
                                 generatedApplication.identifier != generated.sampleBundleIdentifier;
            // The index still advances, so removing applications does not change the optional
            // Library items of later ones.
            if (removed) continue;
            const std::size_t before = tree.entries();
            writeBundle(tree, generatedApplication);
            bundleEntries += tree.entries() - before;
            ++generated.applications;
        }
    }
    generated.entries = tree.entries();
    // The bundle count already covers the Applications folder; the extra 1 is the Library folder
    // itself, which leaves only what lies below it.
    generated.libraryEntries = generated.entries - bundleEntries - 1;
    return generated;
}

}  // namespace corvanta
