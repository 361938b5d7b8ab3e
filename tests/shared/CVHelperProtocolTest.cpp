/*
 * Pins the table of operations and the lookups that go with it: first its contents and order, then
 * the mapping from operation to selector and back.
 */
#include "shared/CVHelperProtocol.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using Operation = CVHelperProtocol::Operation;

TEST(CVHelperProtocolSelectors, ListTheFiveOperationsInOrder) {
    const std::vector<std::string_view> expected{
        "moveAppBundlesToTrash:withReply:", "moveReceiptsToTrash:withReply:", "reclaimTrashItems:withReply:",
        "deleteTrashItems:force:withReply:", "helperVersionWithReply:"};
    std::vector<std::string_view> selectors;
    // Collecting the selectors in table order makes a moved, added or removed entry fail the
    // comparison, not just a renamed one.
    for (const auto& entry : CVHelperProtocol::operations) selectors.push_back(entry.selector);
    EXPECT_EQ(selectors, expected);
    EXPECT_EQ(CVHelperProtocol::operations.front().operation, Operation::moveAppBundlesToTrash);
    EXPECT_EQ(CVHelperProtocol::operations.back().operation, Operation::helperVersion);
}

TEST(CVHelperProtocolSelectors, MapBothWaysAndRejectUnknownSelectors) {
    for (const auto& entry : CVHelperProtocol::operations) {
        EXPECT_EQ(CVHelperProtocol::selector(entry.operation), entry.selector);
        EXPECT_EQ(CVHelperProtocol::operation(entry.selector), entry.operation);
    }
    // A lookup needs the whole selector: a name without its withReply: part, or one lacking the
    // force: argument, finds nothing.
    EXPECT_EQ(CVHelperProtocol::operation("helperVersion"), std::nullopt);
    EXPECT_EQ(CVHelperProtocol::operation("deleteTrashItems:withReply:"), std::nullopt);
    EXPECT_EQ(CVHelperProtocol::operation(""), std::nullopt);
}

}  // namespace
}  // namespace corvanta
