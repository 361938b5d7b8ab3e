#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/xpc/UnixSocket.h"
#include "shared/CVHelperProtocol.h"
#include "shared/CVMoveResult.h"

namespace corvanta {

// Serves the helper's operations for one connection. The caller is the connection's peer
// (its effective user and group); every move and every change of owner is made for that user,
// and the request names no user of its own. A request never fails as a whole: each item gets
// its own result, in request order, and a refused request repeats one sentence for every item.
// Each operation replies exactly once, before it returns.
class HelperService final : public CVHelperProtocol {
public:
    // Nothing when the request arrived without a connection.
    explicit HelperService(std::optional<PeerCredentials> connection) : connection_(connection) {}

    void moveAppBundlesToTrash(const std::vector<std::string>& paths, DataReply reply) override;
    void moveReceiptsToTrash(const std::vector<std::string>& identifiers, DataReply reply) override;
    void reclaimTrashItems(const std::vector<std::string>& names, DataReply reply) override;
    void deleteTrashItems(const std::vector<std::string>& names, bool force, DataReply reply) override;
    void helperVersion(StringReply reply) override;

private:
    // The refusal every item of a request gets, if any: no connection, a root caller, too many items.
    std::optional<std::string> prologueRefusal(std::size_t count, std::size_t cap, const char* tooMany) const;
    enum class TrashItemAction { reclaim, deletion };
    std::vector<CVMoveResult> handleTrashItems(const std::vector<std::string>& names, TrashItemAction action,
                                               bool force) const;

    std::optional<PeerCredentials> connection_;
};

}  // namespace corvanta
