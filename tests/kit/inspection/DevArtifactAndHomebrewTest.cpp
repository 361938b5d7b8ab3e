/*
 * Exercises two inspectors: one finds developer build leftovers in a home folder, the other talks
 * to Homebrew. The first runs on real temporary folders, links included. The second runs on a fake
 * command runner that holds prepared answers, so a brew path without an answer stands for one that
 * can't be started. Both the listing and the uninstall try the brew paths in the order given.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "kit/orphans/DevArtifactInspector.h"
#include "kit/inspection/HomebrewInspector.h"
#include "testing/FakeCommandRunner.h"
#include "testing/TemporaryFolder.h"
#include "platform/foundation/FileIO.h"

namespace corvanta {
namespace {

// Keeps the order of the findings, so comparisons against it check the order too.
std::vector<std::string> pathsOf(const std::vector<FileFinding>& findings) {
    std::vector<std::string> result;
    for (const auto& f : findings) result.push_back(f.url.path);
    return result;
}

TEST(DevArtifactInspectorTest, FindsEntriesInsideAndWholeFoldersAndSkipsEscapingLinks) {
    TemporaryFolder home;
    // Serves twice: as the target of a link leading out of the scanned home, and at the end as a
    // home without any developer folders.
    TemporaryFolder elsewhere;
    const std::string derived = home.path() + "/Library/Developer/Xcode/DerivedData";
    ASSERT_TRUE(createDirectories(derived + "/App-abc/Build"));
    ASSERT_TRUE(createDirectories(derived + "/Tool-def"));
    std::ofstream(derived + "/.DS_Store") << "x";
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), (derived + "/Outside").c_str()), 0);
    // This link stays within DerivedData, so it is reported, and under its own path instead of its
    // target's.
    ASSERT_EQ(::symlink((derived + "/Tool-def").c_str(), (derived + "/Inside").c_str()), 0);
    // The finding expected for this location is the package manager's folder itself, not the
    // repositories entry inside it.
    ASSERT_TRUE(createDirectories(home.path() + "/Library/Caches/org.swift.swiftpm/repositories"));

    const auto findings = DevArtifactInspector().scan(FileURL::directory(home.path()));
    EXPECT_EQ(pathsOf(findings), (std::vector<std::string>{derived + "/App-abc", derived + "/Inside", derived + "/Tool-def",
                                                           home.path() + "/Library/Caches/org.swift.swiftpm"}));
    const FileFinding& first = findings.front();
    EXPECT_EQ(first.kind, FindingKind::other);
    EXPECT_EQ(first.confidence, FindingConfidence::review);
    EXPECT_EQ(first.score, 20);
    // Must stop the test on failure, because the checks below index both elements.
    ASSERT_EQ(first.evidence.size(), 2u);
    EXPECT_EQ(first.evidence[0].explanation,
              "Xcode DerivedData: Build products and indexes. Xcode regenerates these on the next build.");
    EXPECT_EQ(first.evidence[1].kind, EvidenceKind::noInstalledOwner);
    EXPECT_EQ(first.evidence[1].explanation,
              "Developer artifact. Remove only what you no longer use; nothing here is required for your apps to run.");
    // A folder reports no size of its own, whatever it holds.
    EXPECT_FALSE(first.byteCount);
    EXPECT_TRUE(first.modifiedAt && first.diskIdentity);
    EXPECT_TRUE(DevArtifactInspector().scan(FileURL::directory(elsewhere.path())).empty());
}

const std::string first = "/opt/homebrew/bin/brew";
const std::string second = "/usr/local/bin/brew";

TEST(HomebrewInspectorTest, ListsTokensFromTheFirstBrewThatAnswers) {
    FakeCommandRunner runner;
    // Only the second path has an answer, so the inspector has to move on from the first. The
    // trailing blanks, carriage return, empty line, tab and U+2028 line separator must all vanish
    // from the tokens.
    runner.answer({second, "list", "--cask"}, std::string("firefox  \r\n\n visual-studio-code\t\u2028\n"));
    const HomebrewInspector inspector(runner, {first, second});
    EXPECT_EQ(inspector.installedCaskTokens(), (std::vector<std::string>{"firefox", "visual-studio-code"}));
    EXPECT_EQ(inspector.caskToken("Visual Studio Code"), "visual-studio-code");
    EXPECT_EQ(inspector.caskToken("Firefox"), "firefox");

    FakeCommandRunner failing;
    // Output of a run that exits with status 1 is not read as a token list.
    failing.answer({first, "list", "--cask"}, CommandResult{1, "Error"});
    EXPECT_TRUE(HomebrewInspector(failing, {first, second}).installedCaskTokens().empty());
}

TEST(HomebrewInspectorTest, MatchesOnlyNormalizedNamesAndValidTokens) {
    EXPECT_EQ(HomebrewInspector::normalize("Visual Studio Code"), "visualstudiocode");
    // A name made of punctuation alone matches nothing. For "Foo", the first two candidates are
    // passed over because they are not valid tokens, one for its capital and one for its leading
    // hyphen, so the third is returned.
    EXPECT_EQ(HomebrewInspector::matchingCaskToken("***", {"x"}), std::nullopt);
    EXPECT_EQ(HomebrewInspector::matchingCaskToken("Foo", {"Foo", "-foo", "foo"}), "foo");
    // A token is either a single name or a full user/tap/name. Two or four parts are refused
    // below, as is a part that starts with a hyphen and could be taken for an option.
    for (const char* token : {"firefox", "google-chrome@beta", "user/tap/foo", "c++", "a.b_c"})
        EXPECT_TRUE(HomebrewInspector::isCaskToken(token)) << token;
    for (const char* token : {"", "-rf", "Foo", "a b", "a;b", "../x", "user/foo", "u/t/-x", "a/b/c/d", "$(x)"})
        EXPECT_FALSE(HomebrewInspector::isCaskToken(token)) << token;
}

TEST(HomebrewInspectorTest, UninstallRunsTheFirstBrewThatStarts) {
    FakeCommandRunner runner;
    // This brew starts and then fails, so its own output becomes the message of the result.
    runner.answer({second, "uninstall", "--cask", "--force", "firefox"}, CommandResult{1, "Error: not installed"});
    const HomebrewInspector inspector(runner, {first, second});
    EXPECT_EQ(inspector.uninstallCask("  firefox\n"), (HomebrewCaskUninstallResult{false, "Error: not installed"}));
    EXPECT_EQ(inspector.uninstallCask(" \n\t"),
              (HomebrewCaskUninstallResult{false, "No Homebrew cask token to reconcile."}));
    // Remembers the count to show that an option-like token is turned down before any command is
    // run.
    const auto callsBefore = runner.calls().size();
    EXPECT_EQ(inspector.uninstallCask("--force-all").succeeded, false);
    EXPECT_EQ(runner.calls().size(), callsBefore);
    // The token is valid, but neither path has an answer for it, which gives a different message
    // from a brew that ran and failed.
    EXPECT_EQ(inspector.uninstallCask("other"),
              (HomebrewCaskUninstallResult{false, "Homebrew was not found; nothing to reconcile."}));
}

}  // namespace
}  // namespace corvanta
