#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvanta {

// The privileged helper's interface: the helper serves it, the application calls it.
// Every operation calls its reply exactly once. The four list operations answer with one data
// blob holding a JSON array of CVMoveResult, in the order of the request's items (for receipts,
// one per receipt file); helperVersion answers with cvHelperVersion.
class CVHelperProtocol {
public:
    using DataReply = std::function<void(std::string data)>;
    using StringReply = std::function<void(std::string text)>;

    // The operations in their fixed order.
    enum class Operation { moveAppBundlesToTrash, moveReceiptsToTrash, reclaimTrashItems, deleteTrashItems, helperVersion };

    struct OperationSelector {
        Operation operation;
        std::string_view selector;  // the name a request carries on the wire
    };

    static constexpr std::array<OperationSelector, 5> operations{{
        {Operation::moveAppBundlesToTrash, "moveAppBundlesToTrash:withReply:"},
        {Operation::moveReceiptsToTrash, "moveReceiptsToTrash:withReply:"},
        {Operation::reclaimTrashItems, "reclaimTrashItems:withReply:"},
        {Operation::deleteTrashItems, "deleteTrashItems:force:withReply:"},
        {Operation::helperVersion, "helperVersionWithReply:"},
    }};

    static constexpr std::string_view selector(Operation operation) {
        for (const auto& entry : operations)
            if (entry.operation == operation) return entry.selector;
        return {};
    }

    // The operation a selector names; nothing for a selector of no operation.
    static constexpr std::optional<Operation> operation(std::string_view selector) {
        for (const auto& entry : operations)
            if (entry.selector == selector) return entry.operation;
        return std::nullopt;
    }

    virtual ~CVHelperProtocol() = default;

    // Absolute paths of root-owned application bundles, moved to the caller's Trash.
    virtual void moveAppBundlesToTrash(const std::vector<std::string>& paths, DataReply reply) = 0;
    // Installer-receipt identifiers; each stands for its .bom and .plist files.
    virtual void moveReceiptsToTrash(const std::vector<std::string>& identifiers, DataReply reply) = 0;
    // Names of root-owned items directly inside the caller's Trash, handed over to the caller.
    virtual void reclaimTrashItems(const std::vector<std::string>& names, DataReply reply) = 0;
    // Names of root-owned items directly inside the caller's Trash, deleted for good; force also
    // removes locked items.
    virtual void deleteTrashItems(const std::vector<std::string>& names, bool force, DataReply reply) = 0;
    virtual void helperVersion(StringReply reply) = 0;
};

}  // namespace corvanta
