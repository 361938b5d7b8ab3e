#pragma once

#include <string>
#include <variant>
#include <vector>

namespace corvanta {

// How one load of the background-item database went.
struct BackgroundItemStoreStatus {
    // At least one file was handled; nothing was skipped and no limit was hit.
    struct Parsed {
        int version = 0;
        int filesParsed = 0;
        friend bool operator==(const Parsed&, const Parsed&) = default;
    };
    // At least one file was handled, but files were skipped or a limit cut the load short.
    struct Degraded {
        int version = 0;
        int filesParsed = 0;
        int filesSkipped = 0;
        bool truncated = false;
        friend bool operator==(const Degraded&, const Degraded&) = default;
    };
    // Store files exist for `version`, but none could be handled.
    struct UnreadableShape {
        int version = 0;
        std::vector<std::string> files;  // file names
        friend bool operator==(const UnreadableShape&, const UnreadableShape&) = default;
    };
    // The store folder holds more than 4,096 visible entries.
    struct DirectoryEntryLimitExceeded {
        friend bool operator==(DirectoryEntryLimitExceeded, DirectoryEntryLimitExceeded) = default;
    };
    // The folder cannot be listed or holds no store file.
    struct StoreMissing {
        friend bool operator==(StoreMissing, StoreMissing) = default;
    };

    std::variant<Parsed, Degraded, UnreadableShape, DirectoryEntryLimitExceeded, StoreMissing> value;

    friend bool operator==(const BackgroundItemStoreStatus&, const BackgroundItemStoreStatus&) = default;
};

}  // namespace corvanta
