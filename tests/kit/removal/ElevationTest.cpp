/*
 * Pins down which items may be removed with administrator rights, and the exact shell and
 * AppleScript text built to do it. A table of candidates goes through ElevationGuard, where the
 * first broken rule supplies the message. The output of ElevatedTrashCommand is compared as text,
 * not run, so a change in quoting, argument order or chaining fails here.
 */
#include <gtest/gtest.h>

#include "kit/removal/ElevatedTrashCommand.h"
#include "kit/removal/ElevationGuard.h"

namespace corvanta {
namespace {

// The flags are, in order: exists, is a symbolic link, belongs to the user. With these values the
// path alone decides.
ElevationCandidate rootOwned(std::string path) { return {std::move(path), true, false, false}; }

// Candidates that break two rules fix the order: missing and a link reports missing, a link the
// user owns reports the link. The NUL case passes the length 22 because a plain literal would end
// at the NUL, after 16 characters.
TEST(ElevationGuardTest, RulesApplyInOrder) {
    const struct {
        ElevationCandidate candidate;
        const char* reason;  // nullptr: eligible
    } cases[] = {
        {rootOwned("/Applications/Foo.app"), nullptr},
        {rootOwned("/Applications/Utilities/Bar.app"), nullptr},
        {{"/Applications/Foo.app", false, true, false}, "The item no longer exists."},
        {{"/Applications/Foo.app", true, true, true}, "The item is a symbolic link, so it is not removed with elevated rights."},
        {{"/Applications/Foo.app", true, false, true}, "You already own this item; it does not need administrator rights."},
        {rootOwned("/Applications/Fo\no.app"), "The item's path is not well-formed."},
        {rootOwned(std::string("/Applications/Fo\0o.app", 22)), "The item's path is not well-formed."},
        {rootOwned("/System/Applications/Foo.app"), "System items are never removed."},
        {rootOwned("/Users/me/Foo.app"), "Only applications under /Applications can be removed with administrator rights here."},
        {rootOwned("/Applications/Foo"), "Only application bundles can be removed with administrator rights here."},
        {rootOwned("/Applications/Foo.APP"), "Only application bundles can be removed with administrator rights here."},
        {rootOwned("/Applications/Games/Baz.app"), "Only a top-level application bundle can be removed this way."},
        {rootOwned("/Applications/Foo.app/Contents/Helper.app"), "Only a top-level application bundle can be removed this way."},
        {rootOwned("/Applications//Foo.app"), "Only a top-level application bundle can be removed this way."},
        {rootOwned("/Applications/Utilities/.app/x.app"), "Only a top-level application bundle can be removed this way."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.candidate.resolvedPath);
        const auto reason = ElevationGuard::ineligibilityReason(c.candidate);
        if (c.reason == nullptr)
            EXPECT_FALSE(reason);
        else
            EXPECT_EQ(reason.value_or("<eligible>"), c.reason);
    }
}

// Each move is one subshell joined by &&, so a failure stops the later ones. The destination is
// split into folder and name, which is how B.app arrives as 'B 2.app'.
TEST(ElevatedTrashCommandTest, QuotesEveryPathAndChainsEachStep) {
    // A single quote cannot be escaped inside single quotes, so the quoted run is closed, \' is
    // added and a new run is opened.
    EXPECT_EQ(ElevatedTrashCommand::shellQuote("it's"), "'it'\\''s'");
    const std::string line = ElevatedTrashCommand::command(
        {{"/Applications/Bob's.app", "/Users/me/.Trash/Bob's.app"}, {"/Applications/B.app", "/Users/me/.Trash/B 2.app"}},
        501, 20, "/opt/Corvanta's.app/Contents/MacOS/corvanta-trash-rename");
    const std::string rename = "'/opt/Corvanta'\\''s.app/Contents/MacOS/corvanta-trash-rename'";
    EXPECT_EQ(line,
              "(cd -P -- '/Users/me/.Trash' && " + rename + " 501 20 '/Users/me/.Trash' '/Applications/Bob'\\''s.app' "
              "'Bob'\\''s.app') && "
              "(cd -P -- '/Users/me/.Trash' && " + rename + " 501 20 '/Users/me/.Trash' '/Applications/B.app' 'B 2.app')");
}

// The input a\"b becomes a\\"b, then a\\\"b. With quotes escaped first, the added backslash would
// be doubled as well and the bare quote would end the literal.
TEST(ElevatedTrashCommandTest, AppleScriptLiteralEscapesBackslashFirst) {
    EXPECT_EQ(ElevatedTrashCommand::appleScriptStringLiteral(R"(a\"b)"), R"("a\\\"b")");
    EXPECT_EQ(ElevatedTrashCommand::appleScriptSource("echo 'x'"),
              R"(do shell script "echo 'x'" with administrator privileges)");
}

}  // namespace
}  // namespace corvanta
