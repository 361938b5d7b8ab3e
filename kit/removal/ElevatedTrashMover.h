#pragma once

#include <unistd.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kit/records/DiskIdentity.h"
#include "kit/records/TrashOperation.h"
#include "kit/removal/ElevationGuard.h"
#include "kit/removal/PrivilegedShellRunning.h"
#include "kit/removal/TrashDestination.h"

namespace corvanta {

// Moves root-owned application bundles into the user's Trash folder with one administrator prompt
// for the whole batch. Ineligible items, and items on another mount than the Trash folder (no rename
// reaches there), never reach the command, whose rename step refuses them again; what the command
// did is checked on disk item by item. An item on another volume fails with the other-volume
// sentence and reason `other` (no administrator rights would help); every other failure carries
// needsAdministrator. Blocks for as long as the prompt and the command take.
struct ElevatedTrashMover {
    PrivilegedShellRunning& runner;  // must outlive the mover
    std::string renameProgram;       // the bundle's rename step that the command runs as root
    FileURL trashDirectory = homeTrashDirectory();
    std::function<ElevationCandidate(const FileURL&)> candidateProvider = &ElevationGuard::candidate;
    // Does not follow a final symbolic link, so Trash names are settled as the Trash service does.
    std::function<bool(const FileURL&)> fileExists = &itemExists;
    // What stands at a path, not following a final link: a move counts only when the bundle's own
    // folder stands at the chosen Trash name afterwards.
    std::function<std::optional<DiskIdentity>(const FileURL&)> identityOf = &DiskIdentity::current;
    // The mount an item lies on, following links (as a rename into the folder meets it): two bind
    // mounts of one device differ, as a rename between them fails. Absent when it cannot be examined.
    std::function<std::optional<std::uint64_t>(const FileURL&)> deviceOf = &ElevatedTrashMover::deviceHolding;
    // The Trash folder as the command's rename step walks it, without links: its real path when it is
    // the user's own real folder, else nothing (the folder is then handed over as spelled, and refused).
    std::function<std::optional<std::string>(const FileURL&)> realTrashFolder = [](const FileURL& folder) {
        return resolvedTrashFolder(folder, ::geteuid());
    };

    static constexpr const char* cancelledSentence = "Administrator removal was cancelled. Nothing was moved.";
    static constexpr const char* notMovedSentence = "The item could not be moved with administrator rights.";
    static constexpr const char* incompleteSentence = "The administrator removal did not complete.";
    static constexpr const char* notProcessedSentence = "This item was not processed.";
    // "'<name>' is on another volume than your Trash, so it can't be moved there."
    static std::string otherVolumeSentence(const std::string& name);

    static std::optional<std::uint64_t> deviceHolding(const FileURL& url);

    // One operation per URL, in input order; never fails as a whole. `started` learns the prompt's
    // process before it is waited for.
    std::vector<TrashOperation> moveToTrash(const std::vector<FileURL>& urls,
                                            const PrivilegedShellRunning::Started& started = {}) const;
};

}  // namespace corvanta
