#include "kit/leftover-check/LeftoverCheckStore.h"

#include <unistd.h>

#include <algorithm>

#include "platform/foundation/FileIO.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/security/ByteView.h"

namespace corvanta {
namespace {

// Far above a state of many thousand keys; a larger file is not ours to read.
constexpr std::size_t maxStateFileBytes = 16u << 20;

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
    auto bytes = readFile(fileURL_.path, maxStateFileBytes);
    if (!bytes) return {};
    return decodeJson<LeftoverCheckState>(bytes.value(), maxStateFileBytes).valueOr({});
}

bool LeftoverCheckStore::save(const LeftoverCheckState& state) const {
    // A failure here shows up in the write when the folder is really missing.
    (void)createDirectories(fileURL_.deletingLastPathComponent().path);
    return writeFileAtomically(fileURL_.path, Json(state).dump()).ok();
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
