/*
 * Runs the helper client against a real Unix socket served from the same process, and checks both
 * ends of an exchange: what the call returned and which requests arrived. Each FakeHelper serves
 * on a thread of its own with an answer function picked by the test; the test takes a
 * HelperConnection from it, makes its calls on the main thread and compares results or errors. The
 * list of seen requests is shared by the two threads under a mutex. The last test needs no socket:
 * it swaps a static function of HelperXPCClient and puts it back.
 */
#include "app/services/PrivilegedHelperClient.h"

#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "platform/foundation/FileURL.h"
#include "platform/foundation/Json.h"
#include "platform/xpc/XpcListener.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

using namespace std::chrono_literals;
using Operation = CVHelperProtocol::Operation;

// A stand-in helper on a socket of its own: answers with `answer`, or closes without a reply
// when the answer is nothing, and remembers the requests it saw.
class FakeHelper {
public:
    using Answer = std::function<std::optional<std::string>(const XpcRequest&)>;

    // The request hook captures this, so the object must stay in place while it serves. The thread
    // starts last, when the socket is open and listener_ is assigned, so a test may connect as
    // soon as the constructor returns.
    explicit FakeHelper(Answer answer) : answer_(std::move(answer)) {
        listener_ = std::make_unique<XpcListener>(
            listenOnUnixSocket(socketPath(), 0666).value(),
            XpcListener::Hooks{[] {}, [] {}, [](const PeerCredentials&) { return true; },
                               [this](const XpcRequest& request, const PeerCredentials&) {
                                   {
                                       // The lock covers the recording but not the answer, so an
                                       // answer that blocks, as in the time-out test, does not
                                       // also block requests().
                                       std::lock_guard lock(mutex_);
                                       requests_.push_back(request);
                                   }
                                   return answer_(request);
                               }},
            XpcListener::Limits{});
        thread_ = std::thread([this] { listener_->run(); });
    }
    ~FakeHelper() {
        // Stopping comes first because it is what lets run() return; a join before it would wait
        // for ever. The join then keeps run() from working on a listener that is being destroyed.
        listener_->stop();
        thread_.join();
    }

    std::string socketPath() const { return folder_.path() + "/helper.sock"; }
    // One wait fills both time limits of the connection. The default of 10 s is long enough that a
    // call runs out of time only where a test passes a short wait.
    HelperConnection connection(std::chrono::milliseconds wait = 10s) const { return {socketPath(), wait, wait}; }
    // Returns a copy made under the lock, so the caller can compare it while the listener thread
    // is still running.
    std::vector<XpcRequest> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    // Members are destroyed in reverse order: the listener goes before the requests, mutex and
    // answer that its hook uses, and the folder that holds the socket goes last.
    TemporaryFolder folder_;
    Answer answer_;
    std::mutex mutex_;
    std::vector<XpcRequest> requests_;
    std::unique_ptr<XpcListener> listener_;
    std::thread thread_;
};

// The fake helper lives in the test's own process, so the user the client sees at the other end is
// the user running the tests. Without root its identity check would refuse the calls, hence the
// skip before the body runs.
class PrivilegedHelperClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "the client trusts only a helper running as root";
    }
};

// The errors of call() are a variant that can also hold a decoding error, so the expected
// PrivilegedRemovalError is converted on return. The errors of helperVersion() are compared with
// the plain type instead.
HelperCallError indeterminate(std::string text) { return PrivilegedRemovalError::helperIndeterminate(std::move(text)); }
HelperCallError unreachable(std::string text) { return PrivilegedRemovalError::helperUnreachable(std::move(text)); }

TEST_F(PrivilegedHelperClientTest, SendsEachOperationsSelectorAndDecodesTheResults) {
    FakeHelper helper([](const XpcRequest& request) -> std::optional<std::string> {
        // The version reply is plain text, while the list operations are answered with JSON: an
        // empty list for an empty request, otherwise two rows.
        if (request.selector == "helperVersionWithReply:") return std::string("4");
        if (request.items.empty()) return std::string("[]");
        // The second row has no trashedPath and carries an unknown key. The expected values show
        // that neither makes the answer undecodable.
        return R"([{"sourcePath":"a","trashedPath":"/Users/u/.Trash/a","succeeded":true},
                   {"sourcePath":"b","succeeded":false,"errorMessage":"No.","extra":1}])";
    });
    const auto connection = helper.connection();
    const auto moved = connection.call(Operation::moveAppBundlesToTrash, {"a", "b"});
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved.value(), (std::vector<CVMoveResult>{CVMoveResult::success("a", "/Users/u/.Trash/a"),
                                                        CVMoveResult::failure("b", "No.")}));
    EXPECT_TRUE(connection.call(Operation::moveReceiptsToTrash, {}).value().empty()) << "[] is an empty list";
    EXPECT_TRUE(connection.call(Operation::reclaimTrashItems, {}).ok());
    // The last argument is the force flag. It shows up as true in the fourth recorded request,
    // while the calls that leave it out are recorded with false.
    EXPECT_TRUE(connection.call(Operation::deleteTrashItems, {}, true).ok());
    EXPECT_EQ(connection.helperVersion().valueOr("none"), "4");
    // Comparing the whole list checks the number and order of requests as well as their content:
    // five calls, five requests.
    EXPECT_EQ(helper.requests(), (std::vector<XpcRequest>{
                                     {"moveAppBundlesToTrash:withReply:", {"a", "b"}, false},
                                     {"moveReceiptsToTrash:withReply:", {}, false},
                                     {"reclaimTrashItems:withReply:", {}, false},
                                     {"deleteTrashItems:force:withReply:", {}, true},
                                     {"helperVersionWithReply:", {}, false},
                                 }));
}

TEST_F(PrivilegedHelperClientTest, AHelperThatClosesWithoutAnAnswerLeavesTheOutcomeUnknown) {
    FakeHelper helper([](const XpcRequest&) { return std::nullopt; });
    // The request was delivered before the connection closed, so the move may have happened. The
    // error must therefore be indeterminate, not unreachable.
    const auto moved = helper.connection().call(Operation::reclaimTrashItems, {"x"});
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error(), indeterminate("The connection to the privileged helper was interrupted."));
    // The version call counts every connection failure as an unusable helper.
    EXPECT_EQ(helper.connection().helperVersion().error(),
              PrivilegedRemovalError::helperUnreachable("The connection to the privileged helper was interrupted."));
}

TEST_F(PrivilegedHelperClientTest, AnAnswerAfterTheWaitIsATimeOut) {
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    {
        // The inner block destroys the helper before the mutex, condition and flag that its answer
        // uses by reference. The flag has to be set before that, or the helper's destructor would
        // join a thread still stuck in the wait.
        FakeHelper helper([&](const XpcRequest&) -> std::optional<std::string> {
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return release; });
            return std::string("[]");
        });
        const auto moved = helper.connection(50ms).call(Operation::moveAppBundlesToTrash, {"a"});
        ASSERT_FALSE(moved);
        EXPECT_EQ(moved.error(), indeterminate("The privileged helper timed out."));
        // A time-out stays indeterminate for the version call too, unlike the closed connection in
        // the test before.
        EXPECT_EQ(helper.connection(50ms).helperVersion().error(),
                  PrivilegedRemovalError::helperIndeterminate("The privileged helper timed out."));
        {
            // The flag changes under the mutex, so a waiting answer cannot miss it between its
            // check and its sleep. It stays true, so an answer that starts later passes straight
            // through.
            std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
    }
}

TEST_F(PrivilegedHelperClientTest, AMissingHelperIsUnreachable) {
    TemporaryFolder folder;
    // The folder exists but holds no socket, so connecting fails with ENOENT, whose system text
    // ends the expected sentence.
    const HelperConnection connection{folder.path() + "/none.sock"};
    const std::string text = "Could not connect to the privileged helper: No such file or directory.";
    EXPECT_EQ(connection.call(Operation::deleteTrashItems, {"x"}, true).error(), unreachable(text));
    EXPECT_EQ(connection.helperVersion().error(), PrivilegedRemovalError::helperUnreachable(text));
}

TEST_F(PrivilegedHelperClientTest, AHelperBehindAFolderOthersCanChangeIsNotTrusted) {
    FakeHelper helper([](const XpcRequest&) { return std::optional<std::string>("[]"); });
    // The helper runs as root and would answer properly, so the mode of the folder around its
    // socket is the one thing left to refuse.
    ASSERT_EQ(::chmod(paths::deletingLastPathComponent(helper.socketPath()).c_str(), 0777), 0);
    EXPECT_EQ(helper.connection().call(Operation::moveReceiptsToTrash, {"a"}).error(),
              unreachable("The privileged helper did not pass its identity check."));
    EXPECT_TRUE(helper.requests().empty()) << "nothing is sent to an untrusted peer";
}

TEST_F(PrivilegedHelperClientTest, AnAnswerThatIsNotAListOfResultsIsADecodingError) {
    // The bodies fail at different depths: a number and an object instead of a list, a row without
    // its succeeded flag, a list holding a number, and text that is not JSON.
    for (const char* body : {"4", "{}", R"([{"sourcePath":"a"}])", "[1]", "not json"}) {
        FakeHelper helper([&](const XpcRequest&) { return std::optional<std::string>(body); });
        const auto moved = helper.connection().call(Operation::moveAppBundlesToTrash, {"a"});
        ASSERT_FALSE(moved) << body;
        EXPECT_TRUE(std::holds_alternative<HelperReplyDecodingError>(moved.error())) << body;
    }
}

TEST_F(PrivilegedHelperClientTest, AnItemThatIsNotUtf8FailsOnItsOwnAndIsNeverSent) {
    FakeHelper helper([](const XpcRequest& request) -> std::optional<std::string> {
        std::vector<CVMoveResult> results;
        // Echoing each received item as "Seen." tells the rows that came from the helper apart
        // from those the client filled in itself.
        for (const auto& item : request.items) results.push_back(CVMoveResult::failure(item, "Seen."));
        return Json(results).dump();
    });
    const std::string sentence = "The name is not valid UTF-8, so it cannot be sent to the privileged helper.";
    // In UTF-8 the byte E9 opens a sequence of three bytes, but a plain "." follows it, so the
    // name is invalid.
    const std::string broken = "Caf\xE9.app";
    const auto moved = helper.connection().call(Operation::moveAppBundlesToTrash, {"/Applications/" + broken, "ok"});
    ASSERT_TRUE(moved);
    // The helper's rows come first and the refused items after them, although the broken name was
    // first in the call.
    EXPECT_EQ(moved.value(), (std::vector<CVMoveResult>{CVMoveResult::failure("ok", "Seen."),
                                                        CVMoveResult::failure("/Applications/" + broken, sentence)}));
    // A receipt identifier answers for both of its files; with nothing sendable the helper is not asked.
    const auto receipts = helper.connection().call(Operation::moveReceiptsToTrash, {"com.\xFF"});
    ASSERT_TRUE(receipts);
    EXPECT_EQ(receipts.value(), (std::vector<CVMoveResult>{
                                    CVMoveResult::failure("/var/db/receipts/com.\xFF.bom", sentence),
                                    CVMoveResult::failure("/var/db/receipts/com.\xFF.plist", sentence)}));
    // C0 80 is an overlong form of the NUL character, which UTF-8 forbids although it looks like a
    // two-byte sequence.
    EXPECT_EQ(helper.connection().call(Operation::deleteTrashItems, {"\xC0\x80"}, true).value(),
              std::vector<CVMoveResult>{CVMoveResult::failure("\xC0\x80", sentence)});
    // Three calls leave one request, and it holds only the item that could be sent.
    EXPECT_EQ(helper.requests(), (std::vector<XpcRequest>{{"moveAppBundlesToTrash:withReply:", {"ok"}, false}}));
}

TEST(HelperXPCClient, ListOperationsCanBeReplaced) {
    // The function is shared by the whole process, so it is saved here and restored at the end;
    // otherwise later tests would call the replacement.
    const auto saved = HelperXPCClient::moveAppBundlesToTrash;
    HelperXPCClient::moveAppBundlesToTrash = [](const std::vector<std::string>& paths) -> HelperMoveResults {
        return std::vector<CVMoveResult>{CVMoveResult::failure(paths.at(0), "Replaced.")};
    };
    EXPECT_EQ(HelperXPCClient::moveAppBundlesToTrash({"/Applications/A.app"}).value(),
              std::vector<CVMoveResult>{CVMoveResult::failure("/Applications/A.app", "Replaced.")});
    HelperXPCClient::moveAppBundlesToTrash = saved;
}

}  // namespace
}  // namespace corvanta
