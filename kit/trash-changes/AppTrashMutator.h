#pragma once

#include <unistd.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kit/trash-changes/BulkRestoreSummary.h"
#include "kit/trash-changes/DeleteReport.h"
#include "kit/removal/HelperTrashFolder.h"
#include "kit/trash/LeftoverRow.h"
#include "kit/trash/PutBackStore.h"
#include "kit/trash/TrashLocator.h"

namespace corvanta {

// The Trash manager's two changing operations on its rows: permanent delete and put back. Each call
// works on the Trash folders given, by default the user's Trash folders found at that moment, and
// blocks until every file operation is done. Root-owned rows of the home Trash go through the function
// the caller passes (the application asks the privileged helper) when that Trash is `helperTrash`,
// the one the helper acts in, and are otherwise kept as system-owned; those of any other Trash folder
// are refused as on another drive. Names of rows the helper does not act in are never passed on.
struct AppTrashMutator {
    // What the delete confirmation shows.
    struct DeletePreview {
        int itemCount = 0;
        std::int64_t byteEstimate = 0;
        bool requiresTypedPhrase = false;
        std::string phrase;  // "Delete Permanently" when required, else empty

        friend bool operator==(const DeletePreview&, const DeletePreview&) = default;
    };

    // The privileged delete's answer for one root-owned item.
    struct RootDeleteOutcome {
        bool deleted = false;
        std::optional<std::string> message;  // the sentence to show when not deleted

        friend bool operator==(const RootDeleteOutcome&, const RootDeleteOutcome&) = default;
    };

    // Deletes the named items of the home Trash with privileges; answers per name.
    using PrivilegedDelete = std::function<std::map<std::string, RootDeleteOutcome>(const std::vector<std::string>&)>;
    // Gives the named items of the home Trash to the user; answers the names that succeeded.
    using Reclaim = std::function<std::set<std::string>(const std::vector<std::string>&)>;

    static DeletePreview deleteConfirmation(const std::vector<LeftoverRow>& rows,
                                            const std::vector<TrashLocator::Root>& roots = TrashLocator::discoverRoots());

    // True when some row is root-owned and lies in the home Trash, which is `helperTrash`.
    static bool needsPrivilegedStep(const std::vector<LeftoverRow>& rows,
                                    const std::vector<TrashLocator::Root>& roots = TrashLocator::discoverRoots(),
                                    const std::optional<std::string>& helperTrash = helperTrashFolder(::geteuid()));

    static bool isInHomeTrash(const LeftoverRow& row,
                              const std::vector<TrashLocator::Root>& roots = TrashLocator::discoverRoots());

    // Deletes every row for good and reports one outcome per row, in row order. `force` lifts the
    // user's locks; `deleteRootOwned` may be empty.
    static DeleteReport deleteItems(const std::vector<LeftoverRow>& rows, bool force,
                                    const PrivilegedDelete& deleteRootOwned,
                                    const std::vector<TrashLocator::Root>& roots = TrashLocator::discoverRoots(),
                                    const std::optional<std::string>& helperTrash = helperTrashFolder(::geteuid()));

    // Puts every row back where its Trash folder's .DS_Store (or, in the home Trash, the uninstall
    // history) says it came from; one (name, outcome) per row, in row order. `reclaim` may be empty.
    static std::vector<NamedRestoreOutcome> putBack(
        const std::vector<LeftoverRow>& rows, const HistoryOriginMap& historyOrigins, const Reclaim& reclaim,
        const std::vector<TrashLocator::Root>& roots = TrashLocator::discoverRoots(),
        const std::optional<std::string>& helperTrash = helperTrashFolder(::geteuid()));

    // A root-owned row of the home Trash that the helper acts in: its name may go to the helper.
    static bool isForHelper(const LeftoverRow& row, const std::vector<TrashLocator::Root>& roots,
                            const std::optional<std::string>& helperTrash);
};

}  // namespace corvanta
