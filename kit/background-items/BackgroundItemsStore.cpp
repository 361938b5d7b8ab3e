/*
 * Finds the store files of the highest version in a folder, reads them within shared limits, and
 * folds their records, scopes and skip counts into one result. A folder load goes from discover to
 * loadOneFile for each path, unscoped files first, and there readStoreFile, container and one of
 * the two archive parsers follow one another. A single Budget passes by reference through those
 * steps, so what one file uses up is gone for the next. The single-file and in-memory entry points
 * share recordsOf instead, which starts a Budget of its own and reports no status.
 */
#include "kit/background-items/BackgroundItemsStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>

#include "kit/common/TextTrimming.h"
#include "platform/foundation/DirectoryListing.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/FileURL.h"
#include "platform/foundation/Uuid.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {
namespace {

constexpr std::string_view storePrefix = "BackgroundItems-v";
constexpr std::string_view storeSuffix = ".btm";

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Trimming and upper-casing let scopes from different sources be compared with plain string
// equality. Blank text counts as no scope at all.
std::optional<std::string> normalizedScope(const std::optional<std::string>& scope) {
    if (!scope) return std::nullopt;
    const std::string trimmed = trimmingWhitespaceAndNewlines(*scope);
    if (trimmed.empty()) return std::nullopt;
    return text::uppercased(trimmed);
}

// The records, scopes and handled files of one load, before the status is decided.
struct LoadProgress {
    std::vector<BackgroundItemRecord> records;
    std::set<std::string> indexKeys;
    // Set once a file's shape is recognised, even if it gave no records. It separates an
    // unreadable folder from one that is merely empty.
    bool handledSomething = false;
};

void loadOneFile(const std::string& path, const std::optional<std::string>& fileNameScope,
                 const std::optional<std::string>& currentUserScope, BackgroundItemsStore::Budget& budget,
                 LoadProgress& progress) {
    using Kind = BackgroundItemsStore::Container::Kind;
    // Counted before the read, so a file that cannot be read still uses up one of the 64 allowed.
    ++budget.filesRead;
    const auto bytes = BackgroundItemsStore::readStoreFile(path, budget);
    if (!bytes) {
        ++budget.filesSkipped;
        return;
    }
    // This local must live until parsing ends, because entry() and objects() return references
    // into the archive it owns.
    const BackgroundItemsStore::Container container = BackgroundItemsStore::container(*bytes);
    std::vector<BackgroundItemRecord> records;
    switch (container.kind) {
        // Returning here leaves handledSomething untouched, so a folder holding nothing but such
        // files ends as UnreadableShape.
        case Kind::unrecognized: ++budget.filesSkipped; return;
        case Kind::version16Store:
            ++budget.filesParsed;
            records = BackgroundItemsStore::parseV16Store(container.entry(), container.objects(), currentUserScope, budget);
            break;
        case Kind::scopeArchive:
            ++budget.filesParsed;
            records = BackgroundItemsStore::parseScopeArchive(container.entry(), container.objects(), fileNameScope,
                                                             currentUserScope, budget);
            break;
        // An index gives scope keys but no records and is not added to filesParsed. It still
        // counts as handled, so a folder with only an index can end as Parsed or Degraded with
        // zero files parsed.
        case Kind::scopeIndex: progress.indexKeys.insert(container.indexKeys.begin(), container.indexKeys.end()); break;
    }
    progress.handledSomething = true;
    std::move(records.begin(), records.end(), std::back_inserter(progress.records));
}

// Asked between files, not within one. At filesRead 63 the 64th file may still be read; at 64 the
// answer is no. One exhausted limit is enough to stop the load.
bool mayReadAnotherFile(const BackgroundItemsStore::Budget& budget) {
    using Store = BackgroundItemsStore;
    return budget.recordsRead <= Store::maxRecords - 1 && budget.scopesRead <= Store::maxScopes - 1 &&
           budget.itemsVisited <= Store::maxItemVisits - 1 && budget.filesRead <= Store::maxFilesRead - 1 &&
           budget.bytesRead < Store::maxBytesRead;
}

std::vector<BackgroundItemRecord> recordsOf(std::string_view bytes, const std::optional<std::string>& fileNameScope,
                                            const std::optional<std::string>& currentUserScope) {
    using Kind = BackgroundItemsStore::Container::Kind;
    // This Budget is dropped on return, so the caller cannot tell a list that was cut by a limit
    // from a complete one.
    BackgroundItemsStore::Budget budget;
    const BackgroundItemsStore::Container container = BackgroundItemsStore::container(bytes);
    if (container.kind == Kind::version16Store) {
        return BackgroundItemsStore::parseV16Store(container.entry(), container.objects(), currentUserScope, budget);
    }
    if (container.kind == Kind::scopeArchive) {
        return BackgroundItemsStore::parseScopeArchive(container.entry(), container.objects(), fileNameScope,
                                                       currentUserScope, budget);
    }
    return {};
}

}  // namespace

const std::set<int> BackgroundItemsStore::knownStoreVersions = {16, 18};

std::optional<BackgroundItemsStore::StoreFileName> BackgroundItemsStore::parseStoreFileName(std::string_view name) {
    if (text::graphemeCount(name) > maxFileNameLength) return std::nullopt;
    // At least 21 bytes (17 of prefix, 4 of suffix) are required, which keeps the unsigned
    // subtraction below from wrapping.
    if (name.size() < storePrefix.size() + storeSuffix.size() || !name.starts_with(storePrefix) || !name.ends_with(storeSuffix)) {
        return std::nullopt;
    }
    const std::string_view middle = name.substr(storePrefix.size(), name.size() - storePrefix.size() - storeSuffix.size());
    // Only the first dash separates version from scope; the dashes inside the UUID stay in the
    // scope part. With no dash, find gives npos and substr takes the whole middle, as in
    // "BackgroundItems-v16.btm", where the version is "16".
    const std::size_t dash = middle.find('-');
    const std::string_view version = middle.substr(0, dash);
    // One to four ASCII digits mean std::stoi below can neither throw nor overflow: the largest
    // value is 9999.
    if (version.empty() || version.size() > 4 || !std::all_of(version.begin(), version.end(), isAsciiDigit)) {
        return std::nullopt;
    }
    StoreFileName result{std::stoi(std::string(version)), std::nullopt};
    if (dash == std::string_view::npos) return result;
    const std::string_view scope = middle.substr(dash + 1);
    // Text after the dash that is not a UUID rejects the whole name; the file is not treated as
    // unscoped.
    if (!isUuidString(scope)) return std::nullopt;
    result.scope = canonicalUuidString(scope);
    return result;
}

BackgroundItemsStore::DiscoveryResult BackgroundItemsStore::discover(const std::string& directory) {
    DiscoveryResult result;
    const auto names = listDirectory(directory, {.skipHiddenItems = true, .maxEntries = maxDirectoryEntries});
    if (!names) {
        // Other listing errors keep the default kind, missing, which is also the answer for a
        // folder without a single matching name.
        if (names.error().code == E2BIG) result.kind = DiscoveryResult::Kind::tooManyEntries;
        return result;
    }
    // Per version: the unscoped names and the scoped (name, scope) pairs, in name order.
    std::map<int, std::pair<std::vector<std::string>, std::vector<std::pair<std::string, std::string>>>> byVersion;
    for (const std::string& name : names.value()) {
        const auto parsed = parseStoreFileName(name);
        if (!parsed) continue;
        auto& [unscoped, scoped] = byVersion[parsed->version];
        if (parsed->scope) {
            scoped.emplace_back(name, *parsed->scope);
        } else {
            unscoped.push_back(name);
        }
    }
    if (byVersion.empty()) return result;
    // The map is ordered by version, so its last entry is the highest. With v16 and v18 files side
    // by side, the v18 ones alone are returned, and the older ones are not counted as skipped.
    const auto& [version, files] = *byVersion.rbegin();
    result.kind = DiscoveryResult::Kind::found;
    result.version = version;
    for (const std::string& name : files.first) result.unscopedPaths.push_back(paths::appendingPathComponent(directory, name));
    for (const auto& [name, scope] : files.second) {
        result.scopedPaths.emplace_back(paths::appendingPathComponent(directory, name), scope);
    }
    return result;
}

std::optional<std::string> BackgroundItemsStore::readStoreFile(const std::string& path, Budget& budget) {
    struct stat info {};
    // lstat does not follow a link in the last path component, so a symbolic link is refused here
    // just like a folder or a device.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    const std::int64_t size = info.st_size;
    // Empty files are refused, and so is one that would pass the load's total: after 20 MiB, a 13
    // MiB file is turned down because 33 exceeds 32. A refused file adds nothing to bytesRead.
    if (size < 1 || size > maxFileBytes || budget.bytesRead + size > maxBytesRead) return std::nullopt;
    // The file can change size after lstat, so the read gets its own cap (12 MiB once 20 MiB are
    // used), and the budget is charged with the bytes really returned.
    const std::int64_t allowed = std::min(maxFileBytes, maxBytesRead - budget.bytesRead);
    auto bytes = readFile(path, static_cast<std::size_t>(allowed));
    if (!bytes || bytes.value().empty()) return std::nullopt;
    budget.bytesRead += static_cast<std::int64_t>(bytes.value().size());
    return std::move(bytes).value();
}

// The scope in the file's body takes precedence over the one in its name. A kind other than
// unknown needs a body scope that is a UUID and does not contradict the name.
std::pair<std::optional<std::string>, BackgroundItemScopeKind> BackgroundItemsStore::classifyScope(
    const std::optional<std::string>& bodyScope, const std::optional<std::string>& fileNameScope,
    const std::optional<std::string>& currentUserScope) {
    const auto body = normalizedScope(bodyScope);
    const auto fromName = normalizedScope(fileNameScope);
    // On a conflict the body's scope is still reported, but neither source decides whose items
    // these are.
    if (body && fromName && *body != *fromName) return {body, BackgroundItemScopeKind::unknown};
    const auto scope = body ? body : fromName;
    if (!scope) return {std::nullopt, BackgroundItemScopeKind::unknown};
    if (!isUuidString(*scope) || !body) return {scope, BackgroundItemScopeKind::unknown};
    // Tested before the user comparison, so a scope with this prefix is the system's whatever
    // currentUserScope says. The prefix is upper case, as normalizedScope makes the scope.
    if (scope->starts_with(systemScopePrefix)) return {scope, BackgroundItemScopeKind::systemSentinel};
    const auto current = normalizedScope(currentUserScope);
    if (!current) return {scope, BackgroundItemScopeKind::unknown};
    return {scope, *current == *scope ? BackgroundItemScopeKind::currentUser : BackgroundItemScopeKind::otherUser};
}

BackgroundItemsLoadResult BackgroundItemsStore::loadDetailed(const std::string& directory,
                                                             const std::optional<std::string>& currentUserScope) {
    using Status = BackgroundItemStoreStatus;
    const DiscoveryResult discovery = discover(directory);
    if (discovery.kind == DiscoveryResult::Kind::missing) return {{}, {Status::StoreMissing{}}, {}};
    if (discovery.kind == DiscoveryResult::Kind::tooManyEntries) return {{}, {Status::DirectoryEntryLimitExceeded{}}, {}};

    Budget budget;
    LoadProgress progress;
    std::vector<std::pair<std::string, std::optional<std::string>>> files;
    // Order matters: records come out in reading order, and when a limit stops the loop it is the
    // scoped files at the end that are left out.
    for (const std::string& path : discovery.unscopedPaths) files.emplace_back(path, std::nullopt);
    for (const auto& [path, scope] : discovery.scopedPaths) files.emplace_back(path, scope);
    for (const auto& [path, scope] : files) {
        if (!mayReadAnotherFile(budget)) {
            budget.truncated = true;
            break;
        }
        loadOneFile(path, scope, currentUserScope, budget, progress);
    }

    std::set<std::string> scopedFileScopes;
    // Built from the files found, not those read, so a scoped file that failed to load is not
    // counted as skipped a second time below.
    for (const auto& [path, scope] : discovery.scopedPaths) scopedFileScopes.insert(scope);
    for (const std::string& key : progress.indexKeys) {
        // A scope the index lists without a file of its own counts as a skipped file. If the index
        // names two scopes and one has a file, filesSkipped grows by one and the status becomes
        // Degraded.
        if (!scopedFileScopes.contains(key)) ++budget.filesSkipped;
    }

    if (!progress.handledSomething) {
        std::vector<std::string> names;
        for (const auto& [path, scope] : files) names.push_back(paths::lastPathComponent(path));
        std::sort(names.begin(), names.end());
        return {{}, {Status::UnreadableShape{discovery.version, std::move(names)}}, {}};
    }
    // Starting from the index keys keeps scopes that gave no records. The set supplies the sorted,
    // duplicate-free order scopesSeen promises.
    std::set<std::string> scopes = progress.indexKeys;
    for (const auto& record : progress.records) {
        if (record.scopeUUID) scopes.insert(*record.scopeUUID);
    }
    // One skipped file or one cut is enough for Degraded; the records gathered so far are returned
    // either way.
    Status status = budget.filesSkipped == 0 && !budget.truncated
                        ? Status{Status::Parsed{discovery.version, budget.filesParsed}}
                        : Status{Status::Degraded{discovery.version, budget.filesParsed, budget.filesSkipped, budget.truncated}};
    return {std::move(progress.records), std::move(status), std::vector<std::string>(scopes.begin(), scopes.end())};
}

std::vector<BackgroundItemRecord> BackgroundItemsStore::load(const std::string& directory,
                                                             const std::optional<std::string>& currentUserScope) {
    return loadDetailed(directory, currentUserScope).records;
}

std::vector<BackgroundItemRecord> BackgroundItemsStore::loadFile(const std::string& path,
                                                                 const std::optional<std::string>& currentUserScope) {
    Budget budget;
    const auto bytes = readStoreFile(path, budget);
    if (!bytes) return {};
    // A name that does not fit the store pattern does not stop the load; the file is then parsed
    // without a file-name scope.
    const auto name = parseStoreFileName(paths::lastPathComponent(path));
    return recordsOf(*bytes, name ? name->scope : std::nullopt, currentUserScope);
}

std::vector<BackgroundItemRecord> BackgroundItemsStore::parse(std::string_view bytes,
                                                              const std::optional<std::string>& currentUserScope) {
    return recordsOf(bytes, std::nullopt, currentUserScope);
}

MatchEvidence BackgroundItemsStore::removalGuidance(std::string_view) {
    return MatchEvidence{makeUuidString(), EvidenceKind::removalGuidance,
                         "Turning this off stops it from running at login and moves its leftover settings file to the "
                         "Trash (recoverable). macOS keeps a small entry only you can remove, in System Settings > "
                         "General > Login Items & Extensions.",
                         0};
}

// Splits the part after the last dot at its hyphens and rejoins growing runs of the pieces,
// shortest first. For "com.example.Tool-Helper-Agent" the pieces are Tool, Helper and Agent.
std::vector<std::string> BackgroundItemsStore::hyphenStrippedOwnerCandidates(std::string_view identifier) {
    const std::size_t dot = identifier.rfind('.');
    if (dot == std::string_view::npos) return {};
    const std::string_view prefix = identifier.substr(0, dot);
    const std::string_view tail = identifier.substr(dot + 1);
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t dash = tail.find('-', start);
        pieces.push_back(tail.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start));
        if (dash == std::string_view::npos) break;
        start = dash + 1;
    }
    if (pieces.size() < 2) return {};
    // The last piece is dropped because joining all of them would only give the identifier back.
    pieces.pop_back();
    std::vector<std::string> candidates;
    std::string accumulated;
    for (const std::string_view piece : pieces) {
        accumulated = accumulated.empty() ? std::string(piece) : accumulated + "-" + std::string(piece);
        // A tail that starts with a hyphen has an empty first piece, which would otherwise give a
        // candidate ending in a bare dot.
        if (!accumulated.empty()) candidates.push_back(std::string(prefix) + "." + accumulated);
    }
    return candidates;
}

}  // namespace corvanta
