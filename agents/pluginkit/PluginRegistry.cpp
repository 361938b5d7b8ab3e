/*
 * Keeps plug-in records in a JSON file and brings the file-manager actions into line with them.
 * Adding, removing and electing each supply an edit to change(), which locks, loads, edits, saves
 * and then syncs the actions, in that order. Listing loads without the lock and changes nothing.
 * Loading refuses the whole file when a record is bad, because a later save would otherwise drop
 * that record for good.
 */
#include "agents/pluginkit/PluginRegistry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/foundation/BundleReader.h"
#include "platform/foundation/FileURL.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Json.h"

namespace corvanta {
namespace {

constexpr std::size_t maxRegistryBytes = 1024 * 1024;

}  // namespace

std::optional<PluginRegistry::Election> PluginRegistry::electionNamed(const std::string& name) {
    if (name == "use") return Election::use;
    if (name == "ignore") return Election::ignore;
    if (name == "default") return Election::byDefault;
    return std::nullopt;
}

namespace {

std::string electionName(PluginRegistry::Election election) {
    switch (election) {
        case PluginRegistry::Election::use: return "use";
        case PluginRegistry::Election::ignore: return "ignore";
        case PluginRegistry::Election::byDefault: return "default";
    }
    return "default";
}

char mark(PluginRegistry::Election election) {
    return election == PluginRegistry::Election::use ? '+' : election == PluginRegistry::Election::ignore ? '-' : ' ';
}

std::string errnoText(const Errno& error) { return std::strerror(error.code); }

// A listing line per record: an identifier or version holding a line break or other control
// character could forge another record's line.
bool printsOnOneLine(const std::string& text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

bool isExecutableFile(const std::string& path) {
    struct stat info {};
    // Links are followed, so a link to a program is accepted. The regular-file test is needed
    // because a directory that can be entered also passes the X_OK test.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string PluginRegistry::defaultRegistryPath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const std::string base = dataHome != nullptr && dataHome[0] == '/' ? dataHome : homeFolder() + "/.local/share";
    return base + "/corvanta/pluginkit.json";
}

PluginRegistry::PluginRegistry(std::string registryPath, IntegrationFiles::Folders folders)
    : registryPath_(std::move(registryPath)), folders_(std::move(folders)) {}

Result<std::vector<PluginRegistry::Record>, std::string> PluginRegistry::load() const {
    const auto bytes = readFile(registryPath_, maxRegistryBytes);
    if (!bytes) {
        // No file yet means an empty registry, which lets the first add start from nothing; other
        // read errors are reported.
        if (bytes.error().code == ENOENT) return std::vector<Record>{};
        return fail("cannot read " + registryPath_ + ": " + errnoText(bytes.error()));
    }
    const auto json = parseJson(bytes.value(), maxRegistryBytes);
    if (!json || !json.value().is_array()) return fail(registryPath_ + " is not a plug-in registry");
    std::vector<Record> records;
    try {
        for (const Json& entry : json.value()) {
            const auto election = PluginRegistry::electionNamed(jsonfield::string(entry, "election"));
            if (!election) return fail(registryPath_ + " holds an unknown election");
            Record record{jsonfield::string(entry, "identifier"), jsonfield::string(entry, "path"),
                          jsonfield::string(entry, "version"), jsonfield::string(entry, "executable"), *election};
            if (!printsOnOneLine(record.identifier) || !printsOnOneLine(record.version))
                return fail(registryPath_ + " holds an identifier or version with control characters");
            records.push_back(std::move(record));
        }
    } catch (const std::exception&) {
        return fail(registryPath_ + " is not a plug-in registry");
    }
    return records;
}

Result<std::string, std::string> PluginRegistry::listing(const std::optional<std::string>& identifier) const {
    const auto records = load();
    if (!records) return fail(records.error());
    std::string text;
    for (const Record& record : records.value()) {
        if (identifier && record.identifier != *identifier) continue;
        // A record elected for use, with identifier a.b and version 1.2, prints as "+
        // a.b(1.2)". With the default election the mark is a space, so the columns still line up.
        text += std::string(1, mark(record.election)) + "    " + record.identifier + "(" + record.version + ")\n";
    }
    return text;
}

Result<std::string, std::string> PluginRegistry::change(
    const std::function<Result<Done, std::string>(std::vector<Record>&)>& edit) const {
    // The lock file lies in the same folder as the registry, so the folder has to exist before the
    // lock is taken.
    if (auto made = createDirectories(paths::deletingLastPathComponent(registryPath_), 0700); !made)
        return fail("cannot create the registry's folder: " + errnoText(made.error()));
    // Taken before loading and held until this method returns. Otherwise two runs could load the
    // same list, and the one saving last would lose the other's edit. The sync is covered too, so
    // the actions match the records just saved.
    auto lock = FileLock::acquire(registryPath_ + ".lock");
    if (!lock) return fail("cannot lock the registry: " + errnoText(lock.error()));
    auto records = load();
    if (!records) return fail(records.error());
    // A failed edit returns before anything is written, leaving the registry and the actions as
    // they were.
    if (auto edited = edit(records.value()); !edited) return fail(edited.error());
    Json json = Json::array();
    for (const Record& record : records.value()) {
        json.push_back({{"identifier", record.identifier},
                        {"path", record.path},
                        {"version", record.version},
                        {"executable", record.executable},
                        {"election", electionName(record.election)}});
    }
    if (auto written = writeFileAtomically(registryPath_, json.dump(1, '\t') + "\n", 0600); !written)
        return fail("cannot write the registry: " + errnoText(written.error()));
    // The registry is already saved here, so a failure reports an error although the change has
    // been kept. The next change that succeeds syncs again.
    if (auto synced = syncIntegration(records.value()); !synced) return fail(synced.error());
    return std::string();
}

Result<Done, std::string> PluginRegistry::syncIntegration(const std::vector<Record>& records) const {
    const auto ours = std::find_if(records.begin(), records.end(),
                                   [](const Record& record) { return record.identifier == finderExtensionIdentifier; });
    // An explicit "use" is required: with "default", "ignore" or no record at all the actions are
    // removed. When wanted is false, ours may be the end iterator and must not be dereferenced.
    const bool wanted = ours != records.end() && ours->election == Election::use;
    const auto done = wanted ? IntegrationFiles::install(folders_, ours->executable) : IntegrationFiles::remove(folders_);
    if (!done) return fail("cannot update the file-manager actions: " + errnoText(done.error()));
    return Done{};
}

Result<std::string, std::string> PluginRegistry::add(const std::string& bundlePath) const {
    const std::string path = paths::standardized(bundlePath);
    const auto bundle = BundleReader::read(path);
    if (!bundle) return fail(path + " is not a plug-in bundle");
    const auto identifier = bundle->bundleIdentifier();
    const auto executableName = bundle->string("CFBundleExecutable");
    if (!identifier || !executableName) return fail(path + " has no identifier or executable in its Info.plist");
    const std::string executable = path + "/Contents/MacOS/" + *executableName;
    // The name must be a plain file name; one with a slash, such as ../x, could point outside
    // Contents/MacOS.
    if (executableName->find('/') != std::string::npos || !isExecutableFile(executable))
        return fail(path + " has no executable at " + executable);
    const std::string version =
        bundle->string("CFBundleVersion").value_or(bundle->string("CFBundleShortVersionString").value_or("0"));
    // load() refuses a file holding such a record, so saving one would make every later command
    // fail.
    if (!printsOnOneLine(*identifier) || !printsOnOneLine(version))
        return fail(path + " has an identifier or version with control characters");
    return change([&](std::vector<Record>& records) -> Result<Done, std::string> {
        Election election = Election::byDefault;
        // Matching is by identifier, so adding a plug-in again from another path replaces its
        // record and moves it to the end. The user's choice is carried over: one set to "ignore"
        // at version 1.0 is still ignored when 1.1 is added.
        std::erase_if(records, [&](const Record& record) {
            if (record.identifier != *identifier) return false;
            election = record.election;
            return true;
        });
        records.push_back({*identifier, path, version, executable, election});
        return Done{};
    });
}

Result<std::string, std::string> PluginRegistry::remove(const std::string& bundlePath) const {
    // Standardized as in add(), so that the stored path compares equal. The bundle is not read,
    // and one already deleted from disk can still be unregistered.
    const std::string path = paths::standardized(bundlePath);
    return change([&](std::vector<Record>& records) -> Result<Done, std::string> {
        // More than one record can go: a bundle added again after its identifier changed has a
        // record under each identifier with the same path.
        if (std::erase_if(records, [&](const Record& record) { return record.path == path; }) == 0)
            return fail(path + " is not registered");
        return Done{};
    });
}

Result<std::string, std::string> PluginRegistry::elect(const std::string& identifier, Election election) const {
    return change([&](std::vector<Record>& records) -> Result<Done, std::string> {
        bool found = false;
        for (Record& record : records) {
            if (record.identifier != identifier) continue;
            record.election = election;
            found = true;
        }
        // An unknown identifier is an error, so a mistyped one does not pass for a successful
        // election.
        if (!found) return fail("no plug-in " + identifier + " is registered");
        return Done{};
    });
}

}  // namespace corvanta
