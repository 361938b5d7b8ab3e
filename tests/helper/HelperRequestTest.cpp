/*
 * Feeds requests to deliverHelperRequest and checks which operation of the service each selector
 * reaches and with which arguments. RecordingService turns a call into a text such as "receipts
 * [a][b]", so one string comparison covers both. Selectors that match nothing have to give no
 * answer at all.
 */
#include "helper/HelperRequest.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

// Answers each operation with its name and what it was given.
class RecordingService final : public CVHelperProtocol {
public:
    void moveAppBundlesToTrash(const std::vector<std::string>& paths, DataReply reply) override {
        reply("apps " + joined(paths));
    }
    void moveReceiptsToTrash(const std::vector<std::string>& identifiers, DataReply reply) override {
        reply("receipts " + joined(identifiers));
    }
    void reclaimTrashItems(const std::vector<std::string>& names, DataReply reply) override {
        reply("reclaim " + joined(names));
    }
    void deleteTrashItems(const std::vector<std::string>& names, bool force, DataReply reply) override {
        reply(std::string(force ? "force-delete " : "delete ") + joined(names));
    }
    void helperVersion(StringReply reply) override { reply("version"); }

private:
    static std::string joined(const std::vector<std::string>& items) {
        std::string text;
        // The brackets keep items apart: {"a", "b"} gives "[a][b]", while a single item "ab" gives
        // "[ab]".
        for (const auto& item : items) text += "[" + item + "]";
        return text;
    }
};

TEST(HelperRequest, EachSelectorReachesItsOperationWithTheRequestsArguments) {
    RecordingService service;
    // A request carries items and a flag even where the operation has no use for them: the version
    // row passes "ignored" and true and still gets "version". In the last row only the final colon
    // is missing, so a selector has to match to the character.
    const struct {
        XpcRequest request;
        std::optional<std::string> answer;
    } cases[] = {
        {{"moveAppBundlesToTrash:withReply:", {"/Applications/A.app"}, true}, "apps [/Applications/A.app]"},
        {{"moveReceiptsToTrash:withReply:", {"a", "b"}, false}, "receipts [a][b]"},
        {{"reclaimTrashItems:withReply:", {"x"}, false}, "reclaim [x]"},
        {{"deleteTrashItems:force:withReply:", {"x"}, false}, "delete [x]"},
        {{"deleteTrashItems:force:withReply:", {"x"}, true}, "force-delete [x]"},
        {{"helperVersionWithReply:", {"ignored"}, true}, "version"},
        {{"helperVersion", {}, false}, std::nullopt},
        {{"", {}, false}, std::nullopt},
        {{"moveAppBundlesToTrash:withReply", {}, false}, std::nullopt},
    };
    for (const auto& test : cases)
        EXPECT_EQ(deliverHelperRequest(service, test.request), test.answer) << test.request.selector;
}

}  // namespace
}  // namespace corvanta
