#include "shared/SentinelSharedStore.h"

#include <algorithm>
#include <istream>

#include "platform/foundation/FileIO.h"
#include "platform/foundation/HomeFolder.h"

namespace corvanta {
namespace {

// Decoded as it is read, so neither the file's bytes nor a document of them are ever held whole.
SentinelSharedState readState(const std::string& path) {
    FileInputBuffer file(path, SentinelSharedStore::maximumFileBytes);
    std::istream text(&file);
    auto state = readSentinelSharedState(text);
    if (!state || file.failure()) return {};
    return std::move(*state);
}

std::optional<std::string> encoded(const SentinelSharedState& state) {
    try {
        return Json(state).dump();
    } catch (const Json::exception&) {
        return std::nullopt;  // text that is not valid UTF-8 cannot be written as JSON
    }
}

}  // namespace

FileURL SentinelSharedStore::defaultStoreURL() {
    return FileURL::file(paths::appendingPathComponent(homeFolder(), "Library/Application Support/Corvanta/sentinel-shared.json"));
}

SentinelSharedStore::SentinelSharedStore(std::optional<FileURL> fileURL)
    : fileURL_(fileURL ? std::move(*fileURL) : defaultStoreURL()),
      lockURL_(fileURL_.deletingLastPathComponent().appending(".sentinel-shared.lock")) {}

SentinelSharedState SentinelSharedStore::load() const { return readState(fileURL_.path); }

bool SentinelSharedStore::mutate(const std::function<void(SentinelSharedState&)>& change) const {
    // A failure here shows up in the next steps when the folder is really missing.
    (void)createDirectories(fileURL_.deletingLastPathComponent().path, 0700);
    auto lock = FileLock::acquire(lockURL_.path);
    if (!lock) return false;
    SentinelSharedState state = readState(fileURL_.path);
    change(state);
    const auto bytes = encoded(state);
    return bytes && writeFileAtomically(fileURL_.path, *bytes).ok();
}

bool SentinelSharedStore::replaceSelfMoves(std::vector<SelfMovedApp> moves) const {
    return mutate([&](SentinelSharedState& state) { state.selfMoves = std::move(moves); });
}

bool SentinelSharedStore::appendOffered(const std::string& bundleIdentifier, std::size_t cap) const {
    return mutate([&](SentinelSharedState& state) {
        auto& offered = state.recentlyOfferedBundleIDs;
        offered.erase(std::remove(offered.begin(), offered.end(), bundleIdentifier), offered.end());
        offered.push_back(bundleIdentifier);
        if (offered.size() > cap) offered.erase(offered.begin(), offered.end() - static_cast<std::ptrdiff_t>(cap));
    });
}

}  // namespace corvanta
