/*
 * Checks the text that goes into a support email: the diagnostics block, the subjects and bodies
 * around it, the mailto link and the sentences shown to the user. A hand-filled set of diagnostics
 * feeds the block and message tests, so their results do not depend on the machine they run on.
 * Whole strings are compared, so a change of wording or spacing in SupportContact has to be made
 * here too.
 */
#include "app/services/SupportContact.h"

#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

// The two empty optionals print as "unknown" and "not checked", not as off. Each call returns a
// fresh value, so a test can change its copy freely.
SupportContact::Diagnostics fixedEnvironment() {
    return {.appVersion = "1.4.2",
            .build = "142",
            .edition = "Direct",
            .osName = "Debian GNU/Linux",
            .osVersion = "12",
            .architecture = "x86_64",
            .fullDiskAccess = true,
            .finderRightClick = std::nullopt,
            .helper = HelperReadiness::ready,
            .helperResponds = true,
            .passwordFreeReady = true,
            .watchForLeftovers = true,
            .watchWhileClosed = false,
            .weeklyLeftoverCheck = true,
            .leftoverCheckNotifications = std::nullopt};
}

TEST(SupportContactTest, DiagnosticsBlockOfAFixedEnvironment) {
    EXPECT_EQ(SupportContact::diagnosticsBlock(fixedEnvironment()),
              "--- Diagnostics (please keep this) ---\n"
              "Corvanta 1.4.2 (build 142), Direct\n"
              "Debian GNU/Linux 12 (x86_64)\n"
              "Full Disk Access: granted\n"
              "Finder right-click: unknown\n"
              "Password-free helper: switched on, answering\n"
              "Password-free removal: ready\n"
              "Watch for leftovers: on\n"
              "Watch while closed: off\n"
              "Weekly leftover check: on, notifications not checked");
}

std::string lineOf(const std::string& block, int index) {
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) start = block.find('\n', start) + 1;
    return block.substr(start, block.find('\n', start) - start);
}

TEST(SupportContactTest, StateLinesFollowTheirValues) {
    struct Case {
        void (*change)(SupportContact::Diagnostics&);
        int line;
        const char* text;
    };
    const Case cases[] = {
        {[](auto& d) { d.fullDiskAccess = false; }, 3, "Full Disk Access: not granted"},
        {[](auto& d) { d.finderRightClick = true; }, 4, "Finder right-click: on"},
        {[](auto& d) { d.finderRightClick = false; }, 4, "Finder right-click: off"},
        {[](auto& d) { d.helperResponds = false; }, 5, "Password-free helper: switched on, not answering"},
        {[](auto& d) { d.helperResponds.reset(); }, 5, "Password-free helper: switched on, not checked"},
        {[](auto& d) { d.helper = HelperReadiness::needsApproval; }, 5, "Password-free helper: installed, not switched on"},
        {[](auto& d) { d.helper = HelperReadiness::notInstalled; }, 5, "Password-free helper: not installed"},
        {[](auto& d) { d.helper = HelperReadiness::unavailable; }, 5, "Password-free helper: unavailable"},
        {[](auto& d) { d.passwordFreeReady = false; }, 6, "Password-free removal: not ready"},
        {[](auto& d) { d.leftoverCheckNotifications = true; }, 9, "Weekly leftover check: on, notifications allowed"},
        {[](auto& d) { d.leftoverCheckNotifications = false; }, 9, "Weekly leftover check: on, notifications off"},
        {[](auto& d) { d.weeklyLeftoverCheck = false; d.leftoverCheckNotifications = true; }, 9, "Weekly leftover check: off"},
    };
    for (const auto& c : cases) {
        auto diagnostics = fixedEnvironment();
        c.change(diagnostics);
        EXPECT_EQ(lineOf(SupportContact::diagnosticsBlock(diagnostics), c.line), c.text);
    }
}

TEST(SupportContactTest, PlatformLineReadsNameAndVersion) {
    EXPECT_EQ(SupportContact::versionText("14.5.0"), "14.5");
    EXPECT_EQ(SupportContact::versionText("14.5.1"), "14.5.1");
    EXPECT_EQ(SupportContact::versionText("12"), "12");
    // The key must match in full, or PRETTY_NAME would supply the name. Quotes are optional, and
    // the version is shortened like the ones above, 40.1.0 to 40.1. An absent or empty NAME gives
    // Linux, and an absent VERSION_ID gives unknown.
    EXPECT_EQ(SupportContact::platformNameAndVersion("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                                                     "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n"),
              std::make_pair(std::string("Debian GNU/Linux"), std::string("12")));
    EXPECT_EQ(SupportContact::platformNameAndVersion("NAME=Fedora\nVERSION_ID=40.1.0"),
              std::make_pair(std::string("Fedora"), std::string("40.1")));
    EXPECT_EQ(SupportContact::platformNameAndVersion("garbage\n=\nNAME=\"\""),
              std::make_pair(std::string("Linux"), std::string("unknown")));
}

TEST(SupportContactTest, MailLinkKeepsEachTextInItsOwnParameter) {
    const SupportContact contact{"support@example.com"};
    // Left as they are, & would start a new parameter and # would cut off the rest as a fragment.
    // A space becomes %20, not +, and the accented letter becomes its two UTF-8 bytes, %C3%A9.
    const std::string subject = "A&B=C+D?E#F 100% \xC3\xA9";
    const std::string body = "line one\nx=1&y=2";
    const auto link = contact.mailtoURL(subject, body);
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(*link, "mailto:support@example.com?subject=A%26B%3DC%2BD%3FE%23F%20100%25%20%C3%A9"
                     "&body=line%20one%0Ax%3D1%26y%3D2");

    const QUrl url(QString::fromStdString(*link), QUrl::StrictMode);
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.path(), "support@example.com");
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 2);
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded).toStdString(), subject);
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded).toStdString(), body);
}

// The address stands in the link before the question mark, so it needs one @ with text on both
// sides; a ? or & in it could add parameters such as cc.
TEST(SupportContactTest, AnAddressThatWouldBreakTheLinkGivesNoLink) {
    for (const char* address : {"", "support", "@example.com", "support@", "a@b@c", "support@example.com?cc=x",
                                "support@example.com&body=x", "sup port@example.com"})
        EXPECT_FALSE(SupportContact{address}.mailtoURL("s", "b").has_value()) << address;
}

// The offer to open a ready email appears only with a mail application name; without one the
// sentence ends at the address.
TEST(SupportContactTest, SentencesNameTheSupportAddress) {
    const SupportContact contact{"help@example.com"};
    EXPECT_EQ(contact.copiedText(true, true, std::string("Thunderbird")),
              "Corvanta copied your report, with this Mac's details.  Paste it into an email to help@example.com, "
              "or open it as a ready email in Thunderbird.");
    EXPECT_EQ(contact.copiedText(false, false, std::nullopt),
              "Corvanta copied your message.  Paste it into an email to help@example.com.");
    EXPECT_EQ(contact.mailAppDidNotOpenText(), "Your message is still copied.  Paste it into an email to help@example.com.");
}

TEST(SupportContactTest, MessagesCarryTheVersionAndTheBlock) {
    const auto d = fixedEnvironment();
    EXPECT_EQ(SupportContact::bugReportSubject(d), "Corvanta bug report (v1.4.2)");
    EXPECT_EQ(SupportContact::supportSubject(d), "Corvanta support (v1.4.2)");
    // Three newlines end the prompt's line and leave two empty lines to write in; the block
    // follows last.
    EXPECT_EQ(SupportContact::bugReportBody(d), "What happened, and what did you expect instead?\n\n\n"
                                                "Steps to reproduce (if you know them):\n\n\n" +
                                                    SupportContact::diagnosticsBlock(d));
    EXPECT_EQ(SupportContact::supportBody(d), "How can I help?\n\n\n" + SupportContact::diagnosticsBlock(d));
}

}  // namespace
}  // namespace corvanta
