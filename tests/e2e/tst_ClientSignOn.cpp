// A new user's first start against the real server: welcome, registration, sign-on with the
// status line walking through it, away and back, the window hidden to the notification area
// and back, sign-off; then a wrong password, which shows the server's text and asks again with
// the address filled in.

#include "MainDlgFixture.h"
#include "ServerProcess.h"

#include "session/SessionWnd.h"
#include "shell/widgets/LoginDlg.h"
#include "shell/widgets/NewUserDlg.h"
#include "shell/widgets/StatusLine.h"
#include "shell/widgets/WelcomeDlg.h"
#include "ui/IconButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

const QString kEmail = QStringLiteral("ann@example.org");
const QString kPassword = QStringLiteral("Ann's pw");

// QVERIFY returns from this helper only, so after a failure here the caller carries on with the
// dialog still open.
void ClickOk(QDialog* dlg)
{
    auto* buttons = dlg->findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    buttons->button(QDialogButtonBox::Ok)->click();
}

// Both fields are cleared first because the dialog may open with an address filled in, and typed
// keys would be added to it.
void TypeLogin(CLoginDlg* dlg, const QString& email, const QString& password)
{
    dlg->EmailBox()->lineEdit()->clear();
    QTest::keyClicks(dlg->EmailBox()->lineEdit(), email);
    dlg->PasswordEdit()->clear();
    QTest::keyClicks(dlg->PasswordEdit(), password);
    ClickOk(dlg);
}

// Looked up by text at the moment of use, since the box's entries change with the session. The
// result is -1 when no entry matches.
int EntryIndex(QComboBox* box, const QString& text)
{
    return box->findText(text);
}

} // namespace

// QTest runs the slots in the order they are declared, and they share one server and one main
// window. The first registers the account and signs on, awayAndBack() needs that session,
// signOff() ends it, and the last slot uses the registered address with a wrong password. Moving a
// slot breaks those after it.
class TestClientSignOn : public QObject
{
    Q_OBJECT

private:
    ServerProcess m_server;
    std::unique_ptr<MainDlgHarness> m_env;
    QStringList m_listStatus; // every text the status line showed, in order

private slots:
    void initTestCase()
    {
        qunsetenv("http_proxy");
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_env = std::make_unique<MainDlgHarness>();
        // The server settings are written before Make() builds the main window; the port can be
        // read only after the server has started.
        m_env->Settings().Set(SettingKey::UsePublic, 0);
        m_env->Settings().Set(SettingKey::DefaultServer, m_server.host());
        m_env->Settings().Set(SettingKey::DefaultServerPort, m_server.port());
        CMainDlg& main = m_env->Make();
        // Connected before Start(), so the walk is recorded from its first text. A change signal
        // that leaves the text as it was adds nothing: two in a row with "Connecting. . ." give
        // one entry.
        connect(&main.StatusLine()->Model(), &CStatusText::changed, this, [this, &main] {
            const QString text = main.StatusLine()->Text();
            if (m_listStatus.isEmpty() || m_listStatus.last() != text)
                m_listStatus.append(text);
        });
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
    }

    // The window goes here and not with the members: m_listStatus is declared after m_env and
    // would be destroyed before it, while the slot connected in initTestCase() still appends to
    // it.
    void cleanupTestCase() { m_env.reset(); }

    void firstStartRegistersAndSignsOn()
    {
        CMainDlg& main = m_env->Main();
        bool welcomed = false;
        QString registered;
        QString offered;
        // Handlers are set up before the call that opens their dialog. The dialogs run inside
        // Start(), which is why the locals can be captured by reference and checked as soon as it
        // returns.
        WhenModal<CWelcomeDlg>([&](CWelcomeDlg* dlg) {
            welcomed = true;
            QVERIFY(!dlg->UseProxyBox()->isChecked());
            ClickOk(dlg);
        });
        // The next links of the chain are set up from inside: the message box handler before the
        // submit click that leads to it, the login handler before the box's handler returns and
        // lets the program go on.
        WhenModal<CNewUserDlg>([&](CNewUserDlg* dlg) {
            QTest::keyClicks(dlg->EmailEdit(), kEmail);
            QTest::keyClicks(dlg->NicknameEdit(), QStringLiteral("Ann"));
            QTest::keyClicks(dlg->PasswordEdit(), kPassword);
            WhenModal<QMessageBox>([&](QMessageBox* box) {
                registered = box->text();
                box->accept();
                WhenModal<CLoginDlg>([&](CLoginDlg* login) {
                    offered = login->EmailBox()->currentText();
                    TypeLogin(login, kEmail, kPassword);
                });
            });
            dlg->SubmitButton()->click();
        });
        main.Start();

        QVERIFY(welcomed);
        QVERIFY(!registered.isEmpty());
        QCOMPARE(offered, kEmail); // the login dialog offers the new account
        QCOMPARE(m_env->Settings().Get(SettingKey::FirstTime), 0);
        // Signed on, the box holds six entries; signOff() expects a single one. Waiting for both
        // conditions keeps the checks below from reading a half-filled box.
        QTRY_VERIFY_WITH_TIMEOUT(main.Session().IsSignedOn() && main.StatusBox()->count() == 6,
                                 20000);
        QCOMPARE(main.StatusBox()->currentText(), QStringLiteral("Online"));
        QVERIFY(main.Contacts().GetState() != 0); // no sign-on prompt for a user without groups
        QCOMPARE(main.TrayToolTip(), QStringLiteral("Quorvantis - ") + kEmail);
        QVERIFY(main.Action(CMainDlg::kCmdChangePassword)->isEnabled());
        // The chain ends with the offline messages, and the status line shows the user's address.
        QTRY_COMPARE_WITH_TIMEOUT(main.StatusLine()->Text(), kEmail, 20000);
        // The status line walked through the sign-on in order.
        const QStringList walk{
            QStringLiteral("Finding a server. . ."), QStringLiteral("Connecting. . ."),
            QStringLiteral("Verifying identity. . ."), QStringLiteral("Receiving preferences. . ."),
            QStringLiteral("Checking for offline messages...")};
        qsizetype at = 0;
        for (const QString& text : walk) {
            // The search starts at the previous match, which proves the order while allowing other
            // texts in between. If "Connecting. . ." is found at 1, "Verifying identity. . ." is
            // looked for from 1 on. A missing text gives -1 and ends the test before that is used
            // as a start.
            at = m_listStatus.indexOf(text, at);
            QVERIFY2(at >= 0, qPrintable(text + QStringLiteral(" in ") + m_listStatus.join('|')));
        }
        QCOMPARE(m_env->Settings().RecentUsers(), QStringList{kEmail});
    }

    void awayAndBack()
    {
        CMainDlg& main = m_env->Main();
        QComboBox* box = main.StatusBox();
        // activated() stands for the user's pick from the list; setting the index from code would
        // not emit it.
        emit box->activated(EntryIndex(box, QStringLiteral("Away")));
        // Checked without a wait: the state has to change within the signal, not after an answer
        // from the server.
        QVERIFY(main.Session().IsAway());
        QVERIFY(main.Session().IsManualAway());
        QCOMPARE(box->currentText(), QStringLiteral("Away"));
        emit box->activated(EntryIndex(box, QStringLiteral("Back")));
        QVERIFY(!main.Session().IsAway());
        QCOMPARE(box->currentText(), QStringLiteral("Back"));
        // The Away button toggles, and a choice made with it is the user's own.
        main.AwayButton()->click();
        QVERIFY(main.Session().IsAway());
        QVERIFY(main.Session().IsManualAway());
        main.AwayButton()->click();
        QVERIFY(!main.Session().IsAway());
        // None of it ends the session.
        QVERIFY(main.Session().IsSignedOn());
    }

    void hideToTheNotificationAreaAndBack()
    {
        CMainDlg& main = m_env->Main();
        main.OnCommand(CMainDlg::kCmdHideWindow);
        // Either hidden or minimized passes, and the way back below has to undo both.
        QTRY_VERIFY(!main.isVisible() || main.isMinimized());
        main.OnTrayActivated(QSystemTrayIcon::Trigger);
        QTRY_VERIFY(main.isVisible() && !main.isMinimized());
    }

    void signOff()
    {
        CMainDlg& main = m_env->Main();
        main.Action(CMainDlg::kCmdLogoff)->trigger();
        // Signing off takes effect within trigger(), so none of these checks waits.
        QVERIFY(!main.Session().IsSignedOn());
        QCOMPARE(main.StatusLine()->Text(), QStringLiteral("Not connected."));
        QCOMPARE(main.StatusBox()->count(), 1);
        QCOMPARE(main.StatusBox()->currentText(), QStringLiteral("Offline"));
        QCOMPARE(main.TrayToolTip(), QStringLiteral("Quorvantis"));
        QVERIFY(!main.Action(CMainDlg::kCmdChangePassword)->isEnabled());
    }

    void wrongPasswordShowsTheServersTextAndAsksAgain()
    {
        CMainDlg& main = m_env->Main();
        QString serverText;
        QString retryEmail;
        bool retryFocusInPassword = false;
        bool retried = false;
        // Three dialogs follow one another: the login with the wrong password, the box with the
        // server's text, and the login again. Each handler prepares the next one before it
        // returns.
        WhenModal<CLoginDlg>([&](CLoginDlg* login) {
            WhenModal<QMessageBox>([&](QMessageBox* box) {
                serverText = box->text();
                box->accept();
                WhenModal<CLoginDlg>([&](CLoginDlg* again) {
                    retryEmail = again->EmailBox()->currentText();
                    // Focus may arrive some time after the dialog shows, hence the retry. A
                    // failure returns from the lambda and leaves both flags false, so the outer
                    // checks fail as well.
                    QTRY_VERIFY(again->PasswordEdit()->hasFocus());
                    retryFocusInPassword = true;
                    retried = true;
                    // Cancelling ends the chain; another attempt would open a dialog that no
                    // handler answers.
                    again->reject();
                });
            });
            TypeLogin(login, kEmail, QStringLiteral("not it"));
        });
        main.OnCommand(CMainDlg::kCmdLoginNewUser);
        // The server's refusal may come after OnCommand() has returned. Waiting here also keeps
        // the captured locals alive until the last handler has run.
        QTRY_VERIFY_WITH_TIMEOUT(retried, 20000);
        QVERIFY(!serverText.isEmpty());
        QCOMPARE(retryEmail, kEmail);
        QVERIFY(retryFocusInPassword);
        QTRY_COMPARE(main.StatusLine()->Text(), QStringLiteral("Not connected."));
        // By now the line has moved on to "Not connected.", so the passing text can be found only
        // in the record.
        QVERIFY(m_listStatus.contains(QStringLiteral("Wrong password.")));
        QCOMPARE(m_env->Settings().Get(SettingKey::AutoEmail), QString());
        QVERIFY(!main.Session().IsSignedOn());
    }
};

QTEST_MAIN(TestClientSignOn)
#include "tst_ClientSignOn.moc"
