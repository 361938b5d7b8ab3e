/*
 * Drives SupportMail through its alerts with a scripted command runner, so no real mail
 * application starts. A test sets up the runner's answers and an AlertAnswer first, then calls
 * reportBug or contactSupport, and waits with the event loop running until the alert has been
 * answered. What the alert showed, the clipboard and the recorded commands can then be compared.
 */
#include "app/services/SupportMail.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "testing/FakeCommandRunner.h"
#include "tests/app/modelkit/ModelTestBench.h"

namespace corvanta {
namespace {

// xdg-mime prints the desktop file that handles mailto links. The program comes first, then its
// arguments.
const std::vector<std::string> handlerQuery{SupportMail::xdgMimePath, "query", "default", "x-scheme-handler/mailto"};

// Answers the alert named `alertName` with the button named `buttonName` once it shows, and
// records its texts and button labels.
struct AlertAnswer {
    QString text;
    QString informativeText;
    QStringList buttons;
    QString defaultButton;
    bool answered = false;

    // Call this before the action that raises the alert; the timer looks every 10 ms until the
    // alert is visible. The timer belongs to window but writes through this, so the AlertAnswer
    // must live until it has answered.
    void answer(QWidget* window, const QString& alertName, const QString& buttonName) {
        auto* poll = new QTimer(window);
        QObject::connect(poll, &QTimer::timeout, window, [this, poll, window, alertName, buttonName] {
            auto* alert = window->findChild<QMessageBox*>(alertName);
            if (alert == nullptr || !alert->isVisible()) return;
            // The texts are read before the click, since the click closes the alert. The answered
            // flag is set after both, so a waiting test finds the record complete.
            text = alert->text();
            informativeText = alert->informativeText();
            for (auto* button : alert->buttons()) buttons << button->text();
            if (alert->defaultButton() != nullptr) defaultButton = alert->defaultButton()->text();
            alert->findChild<QPushButton*>(buttonName)->click();
            answered = true;
            poll->deleteLater();
        });
        poll->start(10);
    }
};

class SupportMailTest : public ::testing::Test {
protected:
    ModelTestBench bench;
    std::unique_ptr<AppModel> model = bench.makeModel();
    std::shared_ptr<FakeCommandRunner> commands = std::make_shared<FakeCommandRunner>();
    QWidget window;
    // Declared last and so destroyed first, which keeps the window alive for as long as mail holds
    // its address.
    SupportMail mail{SupportContact{"help@example.com"},
                     {.appVersion = "2.0", .build = "7", .osName = "Debian GNU/Linux", .osVersion = "12"},
                     commands, &window};
};

TEST_F(SupportMailTest, ReportIsCopiedAndOpensInTheMailApplication) {
    // The expected open command holds the full link, so the link is worked out here from the same
    // model and argument that reportBug gets.
    const auto d = mail.diagnostics(*model, true);
    const auto link = SupportContact{"help@example.com"}.mailtoURL(SupportContact::bugReportSubject(d),
                                                                   SupportContact::bugReportBody(d));
    ASSERT_TRUE(link.has_value());
    commands->answer(handlerQuery, std::string("thunderbird.desktop\n"));
    commands->answer({SupportMail::xdgOpenPath, *link}, CommandResult{0, ""});
    AlertAnswer copied;
    copied.answer(&window, "supportCopiedAlert", "supportOpenInMailApp");
    mail.reportBug(*model, true);

    // Read without waiting: the copy must be in place by the time reportBug returns.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), SupportContact::bugReportBody(d));
    ASSERT_TRUE(QTest::qWaitFor([&] { return copied.answered; }, 5000));
    EXPECT_EQ(copied.text, "Your report is copied");
    EXPECT_EQ(copied.informativeText.toStdString(), SupportContact{"help@example.com"}.copiedText(true, true, "thunderbird"));
    EXPECT_EQ(copied.buttons, QStringList({"Open in thunderbird", "Done"}));
    EXPECT_EQ(copied.defaultButton, "Open in thunderbird");

    const FakeCommandRunner::Call opened{SupportMail::xdgOpenPath, {*link}};
    ASSERT_TRUE(QTest::qWaitFor([&] { return commands->calls().size() == 2; }, 5000));
    EXPECT_EQ(commands->calls().back(), opened);
}

TEST_F(SupportMailTest, WithoutAMailApplicationOnlyDoneIsOffered) {
    AlertAnswer copied;
    copied.answer(&window, "supportCopiedAlert", "supportDone");
    mail.contactSupport(*model, std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return copied.answered; }, 5000));
    EXPECT_EQ(copied.text, "Your message is copied");
    EXPECT_EQ(copied.buttons, QStringList({"Done"}));
    EXPECT_EQ(copied.defaultButton, "Done");
    // The one call is the handler query; it has no answer set, so no application name is found and
    // nothing is opened.
    EXPECT_EQ(commands->calls().size(), 1U);
}

TEST_F(SupportMailTest, AMailApplicationThatFailsToOpenIsReported) {
    // Only the query gets an answer. The open command has none, which counts as a failure and
    // raises the second alert.
    commands->answer(handlerQuery, std::string("org.gnome.Evolution.desktop\n"));
    AlertAnswer copied;
    AlertAnswer failed;
    copied.answer(&window, "supportCopiedAlert", "supportOpenInMailApp");
    failed.answer(&window, "supportMailAppDidNotOpen", "supportOK");
    mail.contactSupport(*model, std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.answered; }, 5000));
    EXPECT_EQ(copied.buttons.front(), "Open in org.gnome.Evolution");
    EXPECT_EQ(failed.text, "The mail app did not open");
    EXPECT_EQ(failed.informativeText, "Your message is still copied.  Paste it into an email to help@example.com.");
}

// The folder, the line end and the final .desktop are dropped, and an empty result gives no name.
TEST(SupportMailNameTest, MailApplicationNameIsTheHandlerFileName) {
    EXPECT_EQ(SupportMail::mailAppName("thunderbird.desktop\n"), "thunderbird");
    EXPECT_EQ(SupportMail::mailAppName("/usr/share/applications/mutt.desktop"), "mutt");
    EXPECT_EQ(SupportMail::mailAppName("\n"), std::nullopt);
    EXPECT_EQ(SupportMail::mailAppName(""), std::nullopt);
}

}  // namespace
}  // namespace corvanta
