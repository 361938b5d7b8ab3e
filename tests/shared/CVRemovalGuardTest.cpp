/*
 * Pins the two stages by which an application path is accepted or refused for removal. The static
 * stage reads only the text of the requested path, while the second judges facts gathered after
 * resolving it, and is stricter about where the bundle lies. A bundle in a user's own Applications
 * folder passes the first stage and fails the second, so a pass from the static stage alone does
 * not settle the matter. In both, the first failing rule supplies the message, and an empty
 * optional means that none failed.
 */
#include "shared/CVRemovalGuard.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using Reason = std::optional<std::string>;

struct StaticCase {
    std::string path;
    Reason expected;
};

TEST(CVRemovalGuardStatic, AppliesTheRulesInOrder) {
    // The order is empty, NUL, not absolute, parent reference, extension, protected location.
    // Parent references and protected prefixes are matched by whole path components:
    // "/Applications/Foo..app" and "/usrlocal/x.app" pass, while "/Applications/.." and
    // "/usr/local/x.app" do not. The explicit lengths 21 and 22 keep the bytes from the NUL
    // onward, which a plain literal would lose. The extension is case-sensitive and must end the
    // text, so a trailing slash is refused as well.
    const StaticCase cases[] = {
        {"/Applications/Foo.app", std::nullopt},
        {"/Applications/Utilities/Foo Bar é.app", std::nullopt},
        {"/Applications/./Foo.app", std::nullopt},
        {"/Users/me/Applications/Foo.app", std::nullopt},
        {"/usrlocal/x.app", std::nullopt},
        {"/System.app", std::nullopt},
        {"/Applications/Foo..app", std::nullopt},
        {"", "The path is empty."},
        {std::string("relative\0/../System/x", 21), "The path contains a NUL byte."},
        {std::string("/Applications/Foo.app\0", 22), "The path contains a NUL byte."},
        {"Applications/Foo.app", "The path is not absolute."},
        {"../System/Foo.app", "The path is not absolute."},
        {"/Applications/../System/Foo.app", "The path contains a parent-directory reference."},
        {"/Applications/Foo.app/..", "The path contains a parent-directory reference."},
        {"/Applications/..", "The path contains a parent-directory reference."},
        {"/Applications/Foo.APP", "The path is not an application bundle (.app)."},
        {"/Applications/Foo.app/", "The path is not an application bundle (.app)."},
        {"/System/Foo", "The path is not an application bundle (.app)."},
        {"/System/Applications/Foo.app", "The path is in a protected system location (/System)."},
        {"/private/var/Foo.app", "The path is in a protected system location (/private)."},
        {"/usr/local/x.app", "The path is in a protected system location (/usr)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CVRemovalGuard::staticRejectionReason(c.path), c.expected);
    }
}

TEST(CVRemovalGuardStatic, NamesEveryProtectedPrefix) {
    for (const auto prefix : CVRemovalGuard::hardDenyPrefixes) {
        // The added tail makes the path absolute and ends it in .app, so it gets past the earlier
        // rules and reaches the prefix check; "/usr" becomes "/usr/Some/Thing.app". An entry added
        // to the list is covered without touching this test.
        const std::string path = std::string(prefix) + "/Some/Thing.app";
        SCOPED_TRACE(path);
        EXPECT_EQ(CVRemovalGuard::staticRejectionReason(path),
                  "The path is in a protected system location (" + std::string(prefix) + ").");
    }
}

// The owner must be 0, the root user: a bundle owned by anyone else is refused as not needing
// elevation.
CVRemovalFacts allowedFacts() {
    return {.resolvedPath = "/Applications/Foo.app",
            .isDirectory = true,
            .finalComponentIsSymlink = false,
            .resolutionCrossedSymlink = false,
            .ownerUID = 0};
}

struct FactsCase {
    const char* description;
    CVRemovalFacts facts;
    Reason expected;
};

TEST(CVRemovalGuardFacts, AppliesTheRulesInOrder) {
    auto with = [](auto change) {
        CVRemovalFacts facts = allowedFacts();
        change(facts);
        return facts;
    };
    // The order is unresolved, extension, parent folder, directory, final link, crossed link,
    // owner. Only direct children of an allowed folder pass, so a bundle inside
    // "/Applications/Tools" or inside another bundle is refused. The parent rule also turns away
    // "/System/Applications/Foo.app", without the message about protected locations that the
    // static stage gives. Unlike with receipts, the directory rule comes before the link rule, so
    // a link that is not a directory is reported as the former.
    const FactsCase cases[] = {
        {"allowed", allowedFacts(), std::nullopt},
        {"utilities", with([](auto& f) { f.resolvedPath = "/Applications/Utilities/Foo.app"; }), std::nullopt},
        {"empty", with([](auto& f) { f.resolvedPath = ""; f.isDirectory = false; }),
         "The path could not be resolved."},
        {"relative", with([](auto& f) { f.resolvedPath = "Applications/Foo.app"; }),
         "The path could not be resolved."},
        {"not app", with([](auto& f) { f.resolvedPath = "/Applications/Foo"; f.ownerUID = 501; }),
         "The resolved path is not an application bundle (.app)."},
        {"upper-case", with([](auto& f) { f.resolvedPath = "/Applications/Foo.APP"; }),
         "The resolved path is not an application bundle (.app)."},
        {"home folder", with([](auto& f) { f.resolvedPath = "/Users/me/Applications/Foo.app"; }),
         "The resolved path is not directly inside an allowed applications folder."},
        {"nested", with([](auto& f) { f.resolvedPath = "/Applications/Tools/Foo.app"; }),
         "The resolved path is not directly inside an allowed applications folder."},
        {"inside a bundle", with([](auto& f) { f.resolvedPath = "/Applications/Foo.app/Contents/Bar.app"; }),
         "The resolved path is not directly inside an allowed applications folder."},
        {"system", with([](auto& f) { f.resolvedPath = "/System/Applications/Foo.app"; }),
         "The resolved path is not directly inside an allowed applications folder."},
        {"not a folder", with([](auto& f) { f.isDirectory = false; f.finalComponentIsSymlink = true; }),
         "The target is not a directory bundle."},
        {"link", with([](auto& f) { f.finalComponentIsSymlink = true; f.resolutionCrossedSymlink = true; }),
         "The target is a symbolic link."},
        {"crossed link", with([](auto& f) { f.resolutionCrossedSymlink = true; f.ownerUID = 501; }),
         "The path passes through a symbolic link."},
        {"user-owned", with([](auto& f) { f.resolvedPath = "/Applications/Utilities/Foo.app"; f.ownerUID = 501; }),
         "The target is not a system-owned application (does not require elevation)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        // Comparing the whole optional, not just whether it is set, is what makes the order of the
        // rules visible.
        EXPECT_EQ(CVRemovalGuard::rejectionReason(c.facts), c.expected);
    }
}

TEST(CVRemovalGuardConstants, HaveTheirContractValues) {
    EXPECT_EQ(CVRemovalGuard::maxBatchCount, 64);
    // A third allowed parent would widen what can be removed, so the count is fixed along with the
    // ends of the deny list.
    EXPECT_EQ(CVRemovalGuard::allowedParents.size(), 2u);
    EXPECT_EQ(CVRemovalGuard::hardDenyPrefixes.front(), "/System");
    EXPECT_EQ(CVRemovalGuard::hardDenyPrefixes.back(), "/var");
}

}  // namespace
}  // namespace corvanta
