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
// did is checked on disk item by item, in the folder the command was handed. An item on another
// volume fails with the other-volume sentence and reason `other` (no administrator rights would
// help); every other failure carries needsAdministrator. Blocks for as long as the prompt and the
// command take.
struct ElevatedTrashMover {
    // The Trash folder as the command is handed it, opened before the prompt and held until every
    // move is judged: names are settled and moves looked for there, whatever the home's spelling
    // leads to by then.
    struct HandedTrashFolder {
        std::string path;  // as the command names it
        // What stands at a name in the folder, not following a link; absent when nothing can be examined.
        std::function<std::optional<DiskIdentity>(const std::string& name)> identityOf;
        // The mount the folder lies on now; absent when it cannot be examined.
        std::function<std::optional<std::uint64_t>()> mount;
    };

    PrivilegedShellRunning& runner;  // must outlive the mover
    std::string renameProgram;       // the bundle's rename step that the command runs as root
    FileURL trashDirectory = homeTrashDirectory();  // the Trash as the home spells it, as records name it
    std::function<ElevationCandidate(const FileURL&)> candidateProvider = &ElevationGuard::candidate;
    // Whether anything is left at a bundle's source, not following a final symbolic link.
    std::function<bool(const FileURL&)> fileExists = &itemExists;
    // What stands at a bundle's source before the command, not following a final link: a move counts
    // only when that folder stands at the chosen Trash name afterwards.
    std::function<std::optional<DiskIdentity>(const FileURL&)> identityOf = &DiskIdentity::current;
    // The mount an item lies on, following links (as a rename into the folder meets it): two bind
    // mounts of one device differ, as a rename between them fails. Absent when it cannot be examined.
    std::function<std::optional<std::uint64_t>(const FileURL&)> deviceOf = &ElevatedTrashMover::deviceHolding;
    std::function<HandedTrashFolder(const FileURL&)> openTrashFolder = &ElevatedTrashMover::handTrashFolder;

    static constexpr const char* cancelledSentence = "Administrator removal was cancelled. Nothing was moved.";
    static constexpr const char* notMovedSentence = "The item could not be moved with administrator rights.";
    static constexpr const char* incompleteSentence = "The administrator removal did not complete.";
    static constexpr const char* notProcessedSentence = "This item was not processed.";
    // "'<name>' is on another volume than your Trash, so it can't be moved there."
    static std::string otherVolumeSentence(const std::string& name);

    static std::optional<std::uint64_t> deviceHolding(const FileURL& url);
    // The Trash folder the command's rename step walks without links: the user's own real folder by its
    // real path, else the folder as spelled (which the rename step refuses).
    static HandedTrashFolder handTrashFolder(const FileURL& trashDirectory);

    // One operation per URL, in input order; never fails as a whole. `started` learns the prompt's
    // process before it is waited for.
    std::vector<TrashOperation> moveToTrash(const std::vector<FileURL>& urls,
                                            const PrivilegedShellRunning::Started& started = {}) const;
};

}  // namespace corvanta
