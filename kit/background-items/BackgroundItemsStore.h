#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/background-items/BackgroundItemRecord.h"
#include "kit/background-items/BackgroundItemsLoadResult.h"
#include "kit/records/LaunchdLabel.h"
#include "kit/records/MatchEvidence.h"
#include "platform/plist/PlistValue.h"

namespace corvanta {

// Read-only reader of macOS's background-item database: the keyed-archive store files in one
// folder, turned into records. It never fails: every limit and malformation ends in a status and
// the records gathered so far. All functions are synchronous and safe on any thread.
struct BackgroundItemsStore {
    static constexpr std::string_view defaultDirectory = "/private/var/db/com.apple.backgroundtaskmanagement";
    static constexpr std::string_view defaultPath =
        "/private/var/db/com.apple.backgroundtaskmanagement/BackgroundItems-v16.btm";
    static const std::set<int> knownStoreVersions;
    // A launchd label, whole text; matched by isLaunchdLabel.
    static constexpr std::string_view labelPattern = launchdLabelPattern;
    // A scope UUID, whole text; matched by isUuidString.
    static constexpr std::string_view uuidPattern =
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$";
    static constexpr std::string_view systemScopePrefix = "FFFFEEEE-DDDD-CCCC-BBBB-AAAA";

    // Limits of one load.
    static constexpr std::size_t maxDirectoryEntries = 4096;
    static constexpr std::size_t maxFileNameLength = 128;
    static constexpr int maxFilesRead = 64;
    static constexpr std::int64_t maxFileBytes = 16 * 1024 * 1024;
    static constexpr std::int64_t maxBytesRead = 32 * 1024 * 1024;
    static constexpr std::size_t maxArchiveObjects = 200'000;
    static constexpr std::int64_t maxItemVisits = 500'000;
    static constexpr std::int64_t maxRecords = 20'000;
    static constexpr std::int64_t maxScopes = 4096;
    static constexpr std::size_t maxListElements = 4096;
    static constexpr int maxSubItemDepth = 3;  // items deeper than this get no sub-items
    static constexpr std::size_t maxSubItems = 4096;
    static constexpr int maxURLBaseDepth = 16;

    // Counters of one load, passed by reference through every step.
    struct Budget {
        std::int64_t itemsVisited = 0;
        std::int64_t recordsRead = 0;
        std::int64_t scopesRead = 0;
        std::int64_t bytesRead = 0;
        int filesParsed = 0;
        int filesRead = 0;
        int filesSkipped = 0;
        bool truncated = false;
    };

    struct StoreFileName {
        int version = 0;
        std::optional<std::string> scope;  // upper case
        friend bool operator==(const StoreFileName&, const StoreFileName&) = default;
    };

    struct DiscoveryResult {
        enum class Kind { found, missing, tooManyEntries };
        Kind kind = Kind::missing;
        int version = 0;
        std::vector<std::string> unscopedPaths;                           // by file name
        std::vector<std::pair<std::string, std::string>> scopedPaths;     // (path, scope), by file name
    };

    // The recognised shape of one file's bytes. `archive` owns the object table.
    struct Container {
        enum class Kind { version16Store, scopeArchive, scopeIndex, unrecognized };
        Kind kind = Kind::unrecognized;
        PlistValue archive;
        std::size_t entryIndex = 0;          // of the "store" or "userStore" dictionary in the table
        std::vector<std::string> indexKeys;  // of a scope index: trimmed, upper case

        const PlistValue::Array& objects() const;
        const PlistValue& entry() const { return objects()[entryIndex]; }
    };

    struct Walk;

    // Entry points.
    static BackgroundItemsLoadResult loadDetailed(const std::string& directory,
                                                  const std::optional<std::string>& currentUserScope);
    static std::vector<BackgroundItemRecord> load(const std::string& directory,
                                                  const std::optional<std::string>& currentUserScope);
    // The records of one store file; empty when it cannot be read, is unrecognised or is a scope index.
    static std::vector<BackgroundItemRecord> loadFile(const std::string& path,
                                                      const std::optional<std::string>& currentUserScope);
    // The records of one file's bytes, with no file-name scope.
    static std::vector<BackgroundItemRecord> parse(std::string_view bytes,
                                                   const std::optional<std::string>& currentUserScope);
    // What turning the item with this label off does (the label does not change the text).
    static MatchEvidence removalGuidance(std::string_view label);
    // "com.example.Tool-Helper-Agent" → "com.example.Tool", "com.example.Tool-Helper".
    static std::vector<std::string> hyphenStrippedOwnerCandidates(std::string_view identifier);

    // Steps of a load.
    static DiscoveryResult discover(const std::string& directory);
    static std::optional<StoreFileName> parseStoreFileName(std::string_view name);
    static std::optional<std::string> readStoreFile(const std::string& path, Budget& budget);
    static std::pair<std::optional<std::string>, BackgroundItemScopeKind> classifyScope(
        const std::optional<std::string>& bodyScope, const std::optional<std::string>& fileNameScope,
        const std::optional<std::string>& currentUserScope);

    // Archive decoding.
    static Container container(std::string_view bytes);
    static std::vector<BackgroundItemRecord> parseV16Store(const PlistValue& store, const PlistValue::Array& objects,
                                                           const std::optional<std::string>& currentUserScope,
                                                           Budget& budget);
    static std::vector<BackgroundItemRecord> parseScopeArchive(const PlistValue& userStore,
                                                               const PlistValue::Array& objects,
                                                               const std::optional<std::string>& fileNameScope,
                                                               const std::optional<std::string>& currentUserScope,
                                                               Budget& budget);
    // The table index of a binary UID or of a {"CF$UID": number} dictionary.
    static std::optional<std::int64_t> uidValue(const PlistValue& value);
    // "8.com.example.agent" → "com.example.agent"; nothing without a digits-and-dot prefix.
    static std::optional<std::string> launchdLabel(const std::optional<std::string>& identifier);
};

}  // namespace corvanta
