/*
 * Checks what HelperService decides before it looks at single items: who is asking and how long
 * the list is. The tests call an operation through answer(), which catches the reply and decodes
 * it, and expectAllRefused() then wants one failure per source, in request order, with the same
 * message. The refusals need no files, and the requests at the cap use names that are expected not
 * to exist.
 */
#include "helper/HelperService.h"

#include <gtest/gtest.h>

#include "platform/foundation/Json.h"

namespace corvanta {
namespace {

constexpr PeerCredentials user{1234, 4242, 4242};
constexpr PeerCredentials root{1234, 0, 0};

std::vector<CVMoveResult> decoded(const std::string& data) {
    return decodeJson<std::vector<CVMoveResult>>(data).value();
}

// Counts from 0, so 65 items with the prefix "/Applications/Missing " and the suffix ".app" end
// with "/Applications/Missing 64.app".
std::vector<std::string> numbered(const std::string& prefix, int count, const std::string& suffix = "") {
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i) items.push_back(prefix + std::to_string(i) + suffix);
    return items;
}

// Runs one list operation and returns its decoded reply; the reply must come exactly once.
template <typename Call>
std::vector<CVMoveResult> answer(Call call) {
    // Counted because a second reply would otherwise overwrite the first without being noticed.
    int replies = 0;
    std::string data;
    call([&](std::string body) {
        ++replies;
        data = std::move(body);
    });
    EXPECT_EQ(replies, 1);
    return decoded(data);
}

void expectAllRefused(const std::vector<CVMoveResult>& results, const std::vector<std::string>& sources,
                      const std::string& message) {
    // An ASSERT leaves the function on a mismatch, so the loop cannot index past the end of
    // sources.
    ASSERT_EQ(results.size(), sources.size());
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i], CVMoveResult::failure(sources[i], message)) << i;
}

TEST(HelperServicePrologue, WithoutAConnectionEveryItemIsRefused) {
    HelperService service(std::nullopt);
    const std::vector<std::string> names{"a", "b"};
    expectAllRefused(answer([&](auto reply) { service.moveAppBundlesToTrash({"/Applications/A.app"}, reply); }),
                     {"/Applications/A.app"}, "No connection context.");
    expectAllRefused(answer([&](auto reply) { service.reclaimTrashItems(names, reply); }), names,
                     "No connection context.");
    expectAllRefused(answer([&](auto reply) { service.deleteTrashItems(names, true, reply); }), names,
                     "No connection context.");
    // One identifier stands for two files, so the refusal names both, the .bom first, with paths
    // made from the identifier alone.
    expectAllRefused(answer([&](auto reply) { service.moveReceiptsToTrash({"com.example.pkg"}, reply); }),
                     {"/var/db/receipts/com.example.pkg.bom", "/var/db/receipts/com.example.pkg.plist"},
                     "No connection context.");
}

TEST(HelperServicePrologue, ARootCallerIsRefusedItemByItemButGetsTheVersion) {
    HelperService service(root);
    // The last two would fail on their text as well. They still get the sentence about the caller,
    // so the caller is judged first.
    const std::vector<std::string> paths{"/Applications/A.app", "relative", ""};
    expectAllRefused(answer([&](auto reply) { service.moveAppBundlesToTrash(paths, reply); }), paths,
                     "Refused: request is not from a user session.");
    expectAllRefused(answer([&](auto reply) { service.deleteTrashItems({"x"}, false, reply); }), {"x"},
                     "Refused: request is not from a user session.");
    std::string version;
    service.helperVersion([&](std::string text) { version = std::move(text); });
    EXPECT_EQ(version, "4");
    // The prefix "again " shows that the second callback ran and that the text is not left over
    // from the first.
    HelperService unconnected(std::nullopt);
    unconnected.helperVersion([&](std::string text) { version = "again " + text; });
    EXPECT_EQ(version, "again 4");
}

TEST(HelperServicePrologue, BatchesAboveTheCapAreRefusedWholeAndTheCapItselfIsServed) {
    HelperService service(user);
    const auto apps = numbered("/Applications/Missing ", 65, ".app");
    expectAllRefused(answer([&](auto reply) { service.moveAppBundlesToTrash(apps, reply); }), apps,
                     "Too many items in one request.");
    // Exactly at the cap the items are judged one by one: each gets the answer for a missing
    // bundle and not the one about the batch.
    const std::vector<std::string> sixtyFour(apps.begin(), apps.begin() + 64);
    for (const auto& result : answer([&](auto reply) { service.moveAppBundlesToTrash(sixtyFour, reply); }))
        EXPECT_EQ(result.errorMessage, "The item could not be found.");

    // One above the cap of 128. The refusal gives 258 results, two for each identifier.
    const auto identifiers = numbered("com.example.missing", 129);
    std::vector<std::string> lexical;
    for (const auto& identifier : identifiers) {
        lexical.push_back("/var/db/receipts/" + identifier + ".bom");
        lexical.push_back("/var/db/receipts/" + identifier + ".plist");
    }
    expectAllRefused(answer([&](auto reply) { service.moveReceiptsToTrash(identifiers, reply); }), lexical,
                     "Too many receipts in one request.");
    const std::vector<std::string> cap(identifiers.begin(), identifiers.begin() + 128);
    EXPECT_TRUE(answer([&](auto reply) { service.moveReceiptsToTrash(cap, reply); }).empty())
        << "receipt files that do not exist get no result";

    const auto names = numbered("", 257);
    expectAllRefused(answer([&](auto reply) { service.reclaimTrashItems(names, reply); }), names,
                     "Too many items in one request.");
    expectAllRefused(answer([&](auto reply) { service.deleteTrashItems(names, true, reply); }), names,
                     "Too many items in one request.");
}

// The second identifier is well formed but has no files, so it adds nothing: two identifiers give
// two results, both from the first.
TEST(HelperServicePrologue, AStaticallyRefusedReceiptIdentifierAnswersForBothOfItsFiles) {
    HelperService service(user);
    const auto results = answer([&](auto reply) { service.moveReceiptsToTrash({".hidden", "com.example.none"}, reply); });
    expectAllRefused(results, {"/var/db/receipts/.hidden.bom", "/var/db/receipts/.hidden.plist"},
                     "The receipt identifier starts with a dot.");
}

TEST(HelperServicePrologue, AnEmptyRequestGetsAnEmptyArray) {
    HelperService service(user);
    std::string data;
    service.reclaimTrashItems({}, [&](std::string body) { data = std::move(body); });
    // Compared as raw text, so that an empty body cannot pass for an empty list.
    EXPECT_EQ(data, "[]");
}

}  // namespace
}  // namespace corvanta
