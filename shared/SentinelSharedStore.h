#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/FileURL.h"
#include "shared/SentinelSharedState.h"

namespace corvanta {

// The state file shared by the application and the Trash sentinel agent. Reads take no lock and
// see the old or the new file, never a mix; every change is read, change and atomic replace under
// an exclusive lock on ".sentinel-shared.lock" beside the file, so concurrent writers in both
// processes never lose each other's entries. Holds no state of its own: copy and use it anywhere;
// a change blocks its caller while it waits for the lock. Nothing here reports an error: an
// unreadable file reads as the default state and a failed change answers false.
class SentinelSharedStore {
public:
    // The cap on offered identifiers that every caller passes to appendOffered.
    static constexpr std::size_t offeredCap = 64;
    // A larger file reads as the default state: far above what the application keeps (it bounds
    // its self moves; identifiers are capped).
    static constexpr std::size_t maximumFileBytes = 4u << 20;

    // ~/Library/Application Support/Corvanta/sentinel-shared.json
    static FileURL defaultStoreURL();

    explicit SentinelSharedStore(std::optional<FileURL> fileURL = std::nullopt);

    const FileURL& storeURL() const { return fileURL_; }
    const FileURL& lockURL() const { return lockURL_; }

    // The stored state, or the default state when the file is missing, unreadable or malformed.
    SentinelSharedState load() const;
    // Applies `change` to the freshly read state and writes it; true exactly when it was written.
    bool mutate(const std::function<void(SentinelSharedState&)>& change) const;
    // Replaces the self moves with `moves` as given (the caller bounds the list).
    bool replaceSelfMoves(std::vector<SelfMovedApp> moves) const;
    // Moves or appends the identifier to the end, keeping at most the newest `cap` identifiers.
    bool appendOffered(const std::string& bundleIdentifier, std::size_t cap) const;

private:
    FileURL fileURL_;
    FileURL lockURL_;
};

}  // namespace corvanta
