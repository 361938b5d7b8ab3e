#include "kit/leftover-check/LeftoverCheckStore.h"

#include <unistd.h>

#include <algorithm>

#include "platform/foundation/FileIO.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/security/ByteView.h"

namespace corvanta {
namespace {

// Compact JSON of at most `maxBytes`: the keys that would carry it past are left out, so that
// every file written is one the store reads. Those keys may be announced again; the check time
// and the other keys stay remembered.
std::string encodedWithin(LeftoverCheckState state, std::size_t maxBytes) {
    std::string encoded = Json(state).dump();
    if (encoded.size() <= maxBytes || !state.reportedKeys) return encoded;
    auto keys = std::move(*state.reportedKeys);
    state.reportedKeys.emplace();
    std::size_t size = Json(state).dump().size();
    std::size_t kept = 0;
    bool firstWritten = false;
    for (; kept < keys.size(); ++kept) {
        if (!isValidUtf8(keys[kept])) continue;  // left out when encoded anyway
        const std::size_t added = Json(keys[kept]).dump().size() + (firstWritten ? 1 : 0);
        if (size + added > maxBytes) break;
        size += added;
        firstWritten = true;
    }
    keys.resize(kept);
    state.reportedKeys = std::move(keys);
    return Json(state).dump();
}

}  // namespace

void to_json(Json& json, const LeftoverCheckState& state) {
    json = Json{{"schemaVersion", state.schemaVersion}};
    if (state.lastCheckedAt) json["lastCheckedAt"] = secondsSinceReferenceDate(*state.lastCheckedAt);
    if (!state.reportedKeys) return;
    // A key that is not UTF-8 cannot be JSON text; dropping it keeps the others remembered.
    Json keys = Json::array();
    for (const auto& key : *state.reportedKeys) {
        if (isValidUtf8(key)) keys.push_back(key);
    }
    json["reportedKeys"] = std::move(keys);
}

void from_json(const Json& json, LeftoverCheckState& state) {
    if (!json.is_object()) throw JsonDecodeError("the leftover-check state is not an object");
    state.schemaVersion = jsonfield::integer(json, "schemaVersion");
    const auto seconds = jsonfield::optionalNumber(json, "lastCheckedAt");
    state.lastCheckedAt = seconds ? std::optional<Date>(dateFromReferenceSeconds(*seconds)) : std::nullopt;
    state.reportedKeys.reset();
    if (const auto* keys = jsonfield::optionalArray(json, "reportedKeys")) {
        state.reportedKeys.emplace();
        for (const auto& key : *keys) state.reportedKeys->push_back(jsonfield::asString(key));
    }
}

FileURL LeftoverCheckStore::defaultStoreURL() {
    return FileURL::file(
        paths::appendingPathComponent(homeFolder(), "Library/Application Support/Corvanta/leftover-check.json"));
}

LeftoverCheckStore::LeftoverCheckStore(std::optional<FileURL> fileURL)
    : fileURL_(fileURL ? std::move(*fileURL) : defaultStoreURL()),
      lockURL_(fileURL_.deletingLastPathComponent().appending(".leftover-check.lock")) {}

LeftoverCheckState LeftoverCheckStore::load() const {
    // Too large, not a regular file, or nesting too deep: refused before anything is parsed.
    auto bytes = readFile(fileURL_.path, maximumFileBytes);
    if (!bytes) return {};
    return decodeJson<LeftoverCheckState>(bytes.value(), maximumFileBytes).valueOr({});
}

bool LeftoverCheckStore::save(const LeftoverCheckState& state) const {
    // A failure here shows up in the write when the folder is really missing.
    (void)createDirectories(fileURL_.deletingLastPathComponent().path);
    return writeFileAtomically(fileURL_.path, encodedWithin(state, maximumFileBytes)).ok();
}

std::optional<LeftoverCheckLock> LeftoverCheckStore::acquireLock() const {
    (void)createDirectories(fileURL_.deletingLastPathComponent().path);
    auto lock = FileLock::tryAcquire(lockURL_.path);
    if (!lock) return std::nullopt;
    return LeftoverCheckLock(std::move(lock).value());
}

bool LeftoverCheckStore::reset(int attempts, std::uint32_t pauseMicroseconds) const {
    const int tries = std::max(attempts, 1);
    for (int attempt = 1; attempt <= tries; ++attempt) {
        if (auto lock = acquireLock()) {
            const bool saved = save(LeftoverCheckState{});
            lock->release();
            return saved;
        }
        if (attempt < tries) ::usleep(pauseMicroseconds);
    }
    return false;
}

}  // namespace corvanta
