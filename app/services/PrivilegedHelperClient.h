#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "kit/removal/PrivilegedRemovalError.h"
#include "platform/foundation/Result.h"
#include "platform/xpc/HelperSocketPath.h"
#include "shared/CVHelperProtocol.h"
#include "shared/CVMoveResult.h"

namespace corvanta {

// The helper answered, but not with a list of results; the decoder's text, unchanged.
struct HelperReplyDecodingError {
    std::string description;
    friend bool operator==(const HelperReplyDecodingError&, const HelperReplyDecodingError&) = default;
};

// How a list operation of the helper can fail: helperUnreachable when the helper could not be
// used at all, helperIndeterminate when it may have received the request but no answer came,
// or an answer that is not a list of results.
using HelperCallError = std::variant<PrivilegedRemovalError, HelperReplyDecodingError>;
using HelperMoveResults = Result<std::vector<CVMoveResult>, HelperCallError>;

// The way to the privileged helper: one connection per call, closed when the call returns.
// Each call blocks its caller for at most its wait.
struct HelperConnection {
    std::string socketPath = helperSocketPath;
    std::chrono::milliseconds operationWait = std::chrono::seconds(120);
    std::chrono::milliseconds versionWait = std::chrono::seconds(10);

    // One of the four list operations; `force` matters only for deleteTrashItems. An item that is
    // not valid UTF-8 is not sent: its results (after the helper's) are failures with a sentence,
    // and with no other item the helper is not contacted.
    HelperMoveResults call(CVHelperProtocol::Operation operation, const std::vector<std::string>& items,
                           bool force = false) const;
    // The helper's version text; it is not compared with the expected one here.
    Result<std::string, PrivilegedRemovalError> helperVersion() const;
};

// The application's calls to the helper. The three list operations are replaceable function
// values (tests and previews put their own in); their defaults and the other two calls use the
// installed helper's socket with the 120-second and 10-second waits.
namespace HelperXPCClient {

using ListOperation = std::function<HelperMoveResults(const std::vector<std::string>&)>;

extern ListOperation moveAppBundlesToTrash;
extern ListOperation moveReceiptsToTrash;
extern ListOperation reclaimTrashItems;

HelperMoveResults deleteTrashItems(const std::vector<std::string>& names, bool force);
Result<std::string, PrivilegedRemovalError> helperVersion();

}  // namespace HelperXPCClient
}  // namespace corvanta
