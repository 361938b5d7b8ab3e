#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/FileURL.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/FileIO.h"

namespace corvanta {

// What the weekly check remembers between runs.
struct LeftoverCheckState {
    std::int64_t schemaVersion = 1;  // read but not checked
    // The reference time of the last check that finished; absent before the first.
    std::optional<Date> lastCheckedAt{};
    // Keys of findings already reported; absent means nothing was ever reported.
    std::optional<std::vector<std::string>> reportedKeys{};

    friend bool operator==(const LeftoverCheckState&, const LeftoverCheckState&) = default;
};

// Dates are seconds since 2001-01-01 UTC; absent fields are left out. Keys that are not valid
// UTF-8 cannot be stored and are left out.
void to_json(Json& json, const LeftoverCheckState& state);
void from_json(const Json& json, LeftoverCheckState& state);

// An exclusive, non-waiting lock on the lock file, held by one open descriptor until released
// or dropped. Move-only.
class LeftoverCheckLock {
public:
    explicit LeftoverCheckLock(FileLock lock) : lock_(std::move(lock)) {}

    // -1 once released.
    int fd() const { return lock_.fd(); }
    // Gives the lock up; safe to call more than once.
    void release() { lock_.release(); }

private:
    FileLock lock_;
};

// "leftover-check.json", shared by the application and the headless check, and the lock that
// keeps two checks from running at once (".leftover-check.lock" beside it). Fails quietly: an
// unreadable file reads as the fresh state, a failed save answers false, a lock that cannot be
// taken reads as busy. Constructing touches nothing on disk.
class LeftoverCheckStore {
public:
    // The largest state file read or written: room for 8,000 keys of 128 bytes, more possible
    // orphans than a home gathers, and parsed in milliseconds. A larger file is refused unread (as
    // is one nesting deeper than any JSON reader allows) and reads as the fresh state; a save keeps
    // within it by leaving out the last keys.
    static constexpr std::size_t maximumFileBytes = std::size_t{1} << 20;

    // ~/Library/Application Support/Corvanta/leftover-check.json
    static FileURL defaultStoreURL();

    explicit LeftoverCheckStore(std::optional<FileURL> fileURL = std::nullopt);

    const FileURL& storeURL() const { return fileURL_; }
    const FileURL& lockURL() const { return lockURL_; }

    // Reads the file on the calling thread: the application calls it off the window's thread.
    LeftoverCheckState load() const;
    // Writes compact JSON atomically, within maximumFileBytes; true when written.
    bool save(const LeftoverCheckState& state) const;
    // None when another descriptor, in this process or another, holds the lock.
    std::optional<LeftoverCheckLock> acquireLock() const;
    // Writes the fresh state under the lock, trying max(attempts, 1) times with a pause between
    // tries; false when the lock stayed busy or the write failed.
    bool reset(int attempts, std::uint32_t pauseMicroseconds) const;

private:
    FileURL fileURL_;
    FileURL lockURL_;
};

}  // namespace corvanta
