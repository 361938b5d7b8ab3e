#include "testing/GeneratedMacHome.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/plist/PropertyList.h"
#include "testing/BundleBuilder.h"

namespace corvanta {
namespace {

class LibraryWriter {
public:
    explicit LibraryWriter(std::string library) : library_(std::move(library)) {}

    std::size_t entries() const { return entries_; }

    void folder(const std::string& relative) {
        if (::mkdir(path(relative).c_str(), 0755) != 0 && errno != EEXIST) refuse("create", relative);
        ++entries_;
    }
    void file(const std::string& relative, const std::string& bytes = {}) {
        const int fd = ::open(path(relative).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) refuse("create", relative);
        const bool written = bytes.empty() || ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ::close(fd);
        if (!written) refuse("write", relative);
        ++entries_;
    }
    void plist(const std::string& relative, const PlistValue& value) { file(relative, binaryPropertyList(value)); }

private:
    std::string path(const std::string& relative) const { return library_ + "/" + relative; }
    [[noreturn]] void refuse(const std::string& step, const std::string& relative) const {
        throw std::runtime_error("generated home: cannot " + step + " " + relative + ": " + std::strerror(errno));
    }

    std::string library_;
    std::size_t entries_ = 0;
};

std::string twoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

void writeApplication(LibraryWriter& library, const GeneratedHomeShape& shape, const std::string& identifier,
                      const std::string& name, int index) {
    const std::string cache = "Caches/" + identifier;
    library.folder(cache);
    library.file(cache + "/Cache.db", std::string(512, 'c'));
    library.file(cache + "/Cache.db-wal");
    library.folder(cache + "/fsCachedData");
    for (int file = 0; file < shape.cacheFilesPerApplication; ++file)
        library.file(cache + "/fsCachedData/" + std::to_string(file) + "-" + twoDigits(index % 100));

    library.plist("Preferences/" + identifier + ".plist", PlistValue::Dictionary{{"LastLaunch", index}});
    if (index % 4 == 0) library.file("Preferences/ByHost/" + identifier + ".0A1B2C3D-" + std::to_string(index) + ".plist");

    if (index % 2 == 0) {
        const std::string container = "Containers/" + identifier;
        library.folder(container);
        library.plist(container + "/.com.apple.containermanagerd.metadata.plist",
                      PlistValue::Dictionary{{"MCMMetadataIdentifier", identifier},
                                             {"MCMMetadataContentClass", 2},
                                             {"MCMMetadataUUID", "6B29FC40-CA47-1067-B31D-00DD010662DA"}});
        library.folder(container + "/Data");
        library.folder(container + "/Data/Library");
        library.folder(container + "/Data/Library/Caches");
        for (int file = 0; file < 30; ++file) library.file(container + "/Data/Library/Caches/blob" + std::to_string(file));
    }

    const std::string support = "Application Support/" + name;
    library.folder(support);
    library.folder(support + "/Sessions");
    for (int file = 0; file < 20; ++file) library.file(support + "/Sessions/session" + std::to_string(file) + ".json");
    library.file(support + "/Settings.json", "{}");
    library.file(support + "/" + identifier + ".sqlite");

    library.folder("Logs/" + name);
    for (int file = 0; file < 8; ++file) library.file("Logs/" + name + "/" + name + "-" + std::to_string(file) + ".log");

    const std::string state = "Saved Application State/" + identifier + ".savedState";
    library.folder(state);
    library.file(state + "/data.data");
    library.file(state + "/windows.plist");

    library.folder("HTTPStorages/" + identifier);
    library.file("HTTPStorages/" + identifier + "/httpstorages.sqlite");
    library.folder("WebKit/" + identifier);
    library.folder("WebKit/" + identifier + "/WebsiteData");
    for (int file = 0; file < 6; ++file) library.file("WebKit/" + identifier + "/WebsiteData/item" + std::to_string(file));
    if (index % 3 == 0) library.file("Cookies/" + identifier + ".binarycookies");
    if (index % 10 == 0) {
        library.plist("LaunchAgents/" + identifier + ".agent.plist",
                      PlistValue::Dictionary{{"Label", identifier + ".agent"},
                                             {"ProgramArguments", PlistValue::Array{"/Applications/" + name + ".app/Contents/MacOS/agent"}}});
    }
}

}  // namespace

GeneratedHome generateMacHome(const std::string& home, const GeneratedHomeShape& shape) {
    LibraryWriter library(home + "/Library");
    library.folder("");
    for (const char* folder : {"Application Support", "Caches", "Preferences", "Preferences/ByHost", "Containers",
                               "Group Containers", "Saved Application State", "HTTPStorages", "WebKit", "Cookies",
                               "Logs", "LaunchAgents", "Application Scripts"})
        library.folder(folder);

    int index = 0;
    for (int vendor = 0; vendor < shape.vendors; ++vendor) {
        const std::string vendorIdentifier = "com.vendor" + std::to_string(vendor);
        const std::string group = "Group Containers/TEAM" + twoDigits(vendor % 100) + "XYZ." + vendorIdentifier + ".shared";
        library.folder(group);
        for (int file = 0; file < 10; ++file) library.file(group + "/shared" + std::to_string(file));
        for (int application = 0; application < shape.applicationsPerVendor; ++application, ++index) {
            writeApplication(library, shape, vendorIdentifier + ".app" + std::to_string(application),
                             "Vendor" + std::to_string(vendor) + " App" + std::to_string(application), index);
        }
    }

    GeneratedHome generated;
    generated.home = home;
    generated.libraryEntries = library.entries() - 1;
    generated.sampleBundleIdentifier = "com.vendor7.app3";
    generated.sampleName = "Vendor7 App3";
    generated.sampleApplicationPath = BundleBuilder(home + "/Applications/Vendor7 App3.app")
                                          .identifier(generated.sampleBundleIdentifier)
                                          .name(generated.sampleName)
                                          .build();
    return generated;
}

}  // namespace corvanta
