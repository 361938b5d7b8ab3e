/*
 * Pins how an item in the Trash is judged, first by its bare name and then by facts about the
 * resolved item and the resolved Trash folder. The name must be a single path component, while the
 * facts tie the item to that one Trash, its volume and a root owner. Reclaiming and deleting have
 * separate entry points that must give the same answer for the same facts. As the first failing
 * rule supplies the message, rows with several faults fix the order.
 */
#include "shared/CVTrashGuard.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using Reason = std::optional<std::string>;

struct NameCase {
    std::string name;
    Reason expected;
};

TEST(CVTrashGuardStatic, AppliesTheRulesInOrder) {
    // The order is empty, too long, NUL, directory reference, separator. The third long name is
    // 200 + 1 + 55 = 256 bytes, one over the limit, so its length is reported before its NUL. Only
    // the exact names "." and ".." are directory references: "..." is an ordinary name, and "../x"
    // fails for its separator.
    const NameCase cases[] = {
        {"Foo.app", std::nullopt},
        {"...", std::nullopt},
        {".hidden file é", std::nullopt},
        {std::string(255, 'n'), std::nullopt},
        {"", "The item name is empty."},
        {std::string(256, 'n'), "The item name is too long."},
        {std::string(200, 'n') + std::string(1, '\0') + std::string(55, 'n'), "The item name is too long."},
        {std::string("..\0", 3), "The item name contains a NUL byte."},
        {std::string("a/\0", 3), "The item name contains a NUL byte."},
        {".", "The item name is a directory reference."},
        {"..", "The item name is a directory reference."},
        {"a/b", "The item name contains a path separator."},
        {"../x", "The item name contains a path separator."},
        {"/", "The item name contains a path separator."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CVTrashGuard::staticNameRejectionReason(c.name), c.expected);
    }
}

// A regular file rather than a folder, because the hard-link rule applies only to files.
CVTrashFacts allowedFile() {
    return {.resolvedPath = "/Users/me/.Trash/Foo.txt",
            .resolvedTrashDir = "/Users/me/.Trash",
            .isDirectory = false,
            .isRegularFile = true,
            .finalComponentIsSymlink = false,
            .isSameVolumeAsTrash = true,
            .ownerUID = 0,
            .hardLinkCount = 1};
}

struct FactsCase {
    const char* description;
    CVTrashFacts facts;
    Reason expected;
};

TEST(CVTrashGuardFacts, ReclaimAndDeleteApplyTheSameRulesInOrder) {
    auto with = [](auto change) {
        CVTrashFacts facts = allowedFile();
        change(facts);
        return facts;
    };
    // Changes both flags together, since an item is either a file or a folder; with both false it
    // stands for something else, such as a socket.
    auto folder = [](CVTrashFacts& f) {
        f.isRegularFile = false;
        f.isDirectory = true;
    };
    // A folder passes with 7 links because a directory's link count can grow with its contents,
    // whereas a second link to a file means that the same data is reachable under another name.
    // The item's path is checked before the Trash's, so with both unresolved the item is the one
    // reported. Being inside the Trash means being its direct child: the Trash itself, a
    // subfolder's content and another user's Trash are all refused.
    const FactsCase cases[] = {
        {"file", allowedFile(), std::nullopt},
        {"folder with many links", with([&](auto& f) { folder(f); f.hardLinkCount = 7; }), std::nullopt},
        {"unresolved item", with([](auto& f) { f.resolvedPath = ""; f.resolvedTrashDir = ""; }),
         "The item path could not be resolved."},
        {"relative item", with([](auto& f) { f.resolvedPath = "Foo.txt"; }), "The item path could not be resolved."},
        {"unresolved Trash", with([](auto& f) { f.resolvedTrashDir = ""; f.ownerUID = 501; }),
         "Your Trash folder could not be resolved."},
        {"relative Trash", with([](auto& f) { f.resolvedTrashDir = ".Trash"; }),
         "Your Trash folder could not be resolved."},
        {"nested", with([](auto& f) { f.resolvedPath = "/Users/me/.Trash/sub/Foo.txt"; f.finalComponentIsSymlink = true; }),
         "The item is not directly inside your Trash."},
        {"the Trash itself", with([](auto& f) { f.resolvedPath = "/Users/me/.Trash"; }),
         "The item is not directly inside your Trash."},
        {"another Trash", with([](auto& f) { f.resolvedPath = "/Users/you/.Trash/Foo.txt"; }),
         "The item is not directly inside your Trash."},
        {"link", with([](auto& f) { f.finalComponentIsSymlink = true; f.isSameVolumeAsTrash = false; }),
         "The item is a symbolic link."},
        {"other volume", with([](auto& f) { f.isSameVolumeAsTrash = false; f.ownerUID = 501; }),
         "The item is on a different volume from your Trash."},
        {"user-owned", with([](auto& f) { f.ownerUID = 501; f.hardLinkCount = 2; }),
         "The item is already yours (it does not require elevation)."},
        {"two links", with([](auto& f) { f.hardLinkCount = 2; }),
         "The item has extra hard links; refusing for safety."},
        {"socket or FIFO", with([](auto& f) { f.isRegularFile = false; }), "The item is not a file or folder."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        // A rule added to only one of the two functions fails here as soon as a row reaches it.
        EXPECT_EQ(CVTrashGuard::reclaimRejectionReason(c.facts), c.expected);
        EXPECT_EQ(CVTrashGuard::deleteRejectionReason(c.facts), c.expected);
    }
}

TEST(CVTrashGuardConstants, BatchLimit) { EXPECT_EQ(CVTrashGuard::maxBatchCount, 256); }

}  // namespace
}  // namespace corvanta
