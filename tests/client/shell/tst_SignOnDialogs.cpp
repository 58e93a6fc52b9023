// The sign-on dialogs as a user meets them: the login dialog's list, focus and boxes, the
// welcome dialog's proxy fields, the registration checks and the password change checks.

#include "MainDlgFixture.h"

#include "shell/widgets/ChangePasswordDlg.h"
#include "shell/widgets/LoginDlg.h"
#include "shell/widgets/NewUserDlg.h"
#include "shell/ShellTexts.h"
#include "shell/widgets/WaitDlg.h"
#include "shell/widgets/WelcomeDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

// The text of the next message box, which is then closed with OK.
void ExpectMessage(QString* text)
{
    // The lambda holds the caller's pointer, so the string must live until the box has closed.
    // Call this before the action that opens the box: that action may not return until accept()
    // here has ended the box.
    WhenModal<QMessageBox>([text](QMessageBox* box) {
        *text = box->text();
        box->accept();
    });
}

} // namespace

// Two ways of driving a dialog are used. The login and wait tests run exec() and put their steps
// in a zero timer queued beforehand, because exec() blocks. The welcome, registration and password
// tests call the dialog directly and read the outcome from result(), the callbacks or the
// settings.
class TestSignOnDialogs : public QObject
{
    Q_OBJECT

private:
    // Built anew by init() and dropped by cleanup(), so no test works on the harness of the one
    // before. Dialogs take the settings store from it and therefore must not outlive the test.
    std::unique_ptr<MainDlgHarness> m_env;
    CSettingsStore& Settings() { return m_env->Settings(); }

    // Opens the dialog as the session would and runs check once it shows.
    void RunLogin(CLoginDlg& dlg, const std::function<void()>& check)
    {
        // The timer has to be queued before exec(), and it fires inside the dialog's own event
        // loop. Capturing by reference is sound because exec() keeps this frame alive. A check
        // that fails returns only out of check(), so reject() still runs and exec() comes back.
        QTimer::singleShot(0, &dlg, [&] {
            QTRY_VERIFY(dlg.isVisible());
            check();
            dlg.reject();
        });
        dlg.exec();
    }

private slots:
    void init() { m_env = std::make_unique<MainDlgHarness>(); }
    void cleanup() { m_env.reset(); }

    void loginRetryListsTheSameAddressFirstWithFocusInThePassword()
    {
        CLoginDlg dlg(Settings());
        // The two flags are Auto logon and Save Password, in that order. The first address heads
        // the list and the other two follow, which gives three entries with ann at 0 and cat at 2.
        dlg.SetFields({QStringLiteral("ann@x.org"), QStringLiteral("secret"), false, true},
                      {QStringLiteral("bob@x.org"), QStringLiteral("cat@x.org")});
        RunLogin(dlg, [&] {
            QCOMPARE(dlg.EmailBox()->count(), 3);
            QCOMPARE(dlg.EmailBox()->itemText(0), QStringLiteral("ann@x.org"));
            QCOMPARE(dlg.EmailBox()->itemText(2), QStringLiteral("cat@x.org"));
            QCOMPARE(dlg.EmailBox()->currentText(), QStringLiteral("ann@x.org"));
            // Focus arrives with the activation of the window, which can come after it is visible,
            // so this polls instead of checking once.
            QTRY_VERIFY(dlg.PasswordEdit()->hasFocus());
            QCOMPARE(dlg.PasswordEdit()->text(), QStringLiteral("secret"));
            QCOMPARE(dlg.PasswordEdit()->echoMode(), QLineEdit::Password);
            QVERIFY(dlg.SavePasswordBox()->isChecked());
            QVERIFY(!dlg.AutoLogonBox()->isChecked());
            QCOMPARE(dlg.windowTitle(), QStringLiteral("Quorvantis Login"));
        });
    }

    void loginWithoutAddressStartsInTheAddressWithNoPassword()
    {
        CLoginDlg dlg(Settings());
        // A password is passed in although the address is empty. The empty field below therefore
        // shows that the dialog dropped it, not that there was none to show.
        dlg.SetFields({QString(), QStringLiteral("secret"), false, true}, {});
        RunLogin(dlg, [&] {
            QTRY_VERIFY(dlg.EmailBox()->hasFocus());
            QVERIFY(dlg.PasswordEdit()->text().isEmpty());
        });
    }

    void loginWithSavePasswordOffShowsNoPassword()
    {
        // Set before the dialog is built, so the test holds however early the dialog reads the
        // setting. The flag passed to SetFields is off as well.
        Settings().Set(SettingKey::SavePassword, 0);
        CLoginDlg dlg(Settings());
        dlg.SetFields({QStringLiteral("ann@x.org"), QStringLiteral("secret"), false, false}, {});
        RunLogin(dlg, [&] { QVERIFY(dlg.PasswordEdit()->text().isEmpty()); });
    }

    void untickingSavePasswordUnticksAutoLogon()
    {
        CLoginDlg dlg(Settings());
        // Both boxes start ticked, otherwise the first click could not show that Auto logon
        // follows Save Password down.
        dlg.SetFields({QStringLiteral("ann@x.org"), QString(), true, true}, {});
        RunLogin(dlg, [&] {
            QVERIFY(dlg.AutoLogonBox()->isChecked());
            dlg.SavePasswordBox()->click();
            QVERIFY(!dlg.AutoLogonBox()->isChecked());
            dlg.SavePasswordBox()->click();
            QVERIFY(!dlg.AutoLogonBox()->isChecked()); // ticking it again leaves Auto logon
        });
    }

    void okStoresTheBoxesAndTheSavedAddress()
    {
        // Collects the passwords handed over by both dialogs of this test, so that the count at
        // the end can show the second one added nothing.
        QStringList remembered;
        CLoginDlg dlg(Settings());
        dlg.SetPasswordKeeper([&](const QString& pw) { remembered.append(pw); });
        dlg.SetFields({QString(), QString(), false, true}, {});
        // Auto logon starts off and is ticked by the click, while Save Password is ticked from the
        // start. Return in the password field ends the dialog, so the keyboard route to OK is
        // covered and not just a direct accept().
        QTimer::singleShot(0, &dlg, [&] {
            QTest::keyClicks(dlg.EmailBox(), QStringLiteral("ann@x.org"));
            QTest::keyClicks(dlg.PasswordEdit(), QStringLiteral("pw1"));
            dlg.AutoLogonBox()->click();
            QTest::keyClick(dlg.PasswordEdit(), Qt::Key_Return);
        });
        QCOMPARE(dlg.exec(), int(QDialog::Accepted));
        QCOMPARE(dlg.Answer().email, QStringLiteral("ann@x.org"));
        QCOMPARE(dlg.Answer().password, QStringLiteral("pw1"));
        QCOMPARE(Settings().Get(SettingKey::AutoLogon), 1);
        QCOMPARE(Settings().Get(SettingKey::SavePassword), 1);
        QCOMPARE(Settings().Get(SettingKey::AutoEmail), QStringLiteral("ann@x.org"));
        QCOMPARE(remembered, QStringList{QStringLiteral("pw1")});

        // Without Save Password nothing of the address or the password is kept.
        Settings().Set(SettingKey::AutoEmail, QString());
        CLoginDlg second(Settings());
        second.SetPasswordKeeper([&](const QString& pw) { remembered.append(pw); });
        second.SetFields({QStringLiteral("bob@x.org"), QString(), false, true}, {});
        // Save Password starts ticked, so one click turns it off and the stored value goes from 1
        // to 0. The typed password still lets the dialog be accepted.
        QTimer::singleShot(0, &second, [&] {
            second.SavePasswordBox()->click();
            QTest::keyClicks(second.PasswordEdit(), QStringLiteral("pw2"));
            second.accept();
        });
        QCOMPARE(second.exec(), int(QDialog::Accepted));
        QCOMPARE(Settings().Get(SettingKey::SavePassword), 0);
        QCOMPARE(Settings().Get(SettingKey::AutoEmail), QString());
        // Still the one entry from the first dialog: pw2 never reached the keeper.
        QCOMPARE(remembered.size(), 1);
    }

    void loginRefusesAnAddressOfTheWrongShape()
    {
        QStringList remembered;
        CLoginDlg dlg(Settings());
        dlg.SetPasswordKeeper([&](const QString& pw) { remembered.append(pw); });
        dlg.SetFields({QString(), QString(), false, true}, {});
        QString text;
        // The address has an at sign but nothing on either side of it. ExpectMessage() comes
        // before accept(), since accept() is what brings up the box.
        QTimer::singleShot(0, &dlg, [&] {
            QTest::keyClicks(dlg.EmailBox(), QStringLiteral("@"));
            QTest::keyClicks(dlg.PasswordEdit(), QStringLiteral("pw1"));
            ExpectMessage(&text);
            dlg.accept();
            QTRY_COMPARE(text, ShellTexts::ValidEmail());
            QVERIFY(dlg.isVisible()); // still open for the correction
            // Replaces the whole text. Typing would add to the "@" that is still in the field. The
            // password is left alone, so the second accept() also shows that the refusal kept it.
            dlg.EmailBox()->setEditText(QStringLiteral("ann@x.org"));
            dlg.accept();
        });
        QCOMPARE(dlg.exec(), int(QDialog::Accepted));
        QCOMPARE(dlg.Answer().email, QStringLiteral("ann@x.org"));
        QCOMPARE(remembered, QStringList{QStringLiteral("pw1")}); // once, for the good address
    }

    void newUserFillsTheLoginFields()
    {
        CLoginDlg dlg(Settings());
        // Save Password starts off, so the tick checked at the end can only come from the new
        // registration.
        dlg.SetFields({QString(), QString(), false, false}, {});
        // Stands in for the registration dialog and answers at once, so the click below returns
        // with the fields already filled.
        dlg.SetNewUserHandler([] {
            return std::optional<LoginAnswer>(
                LoginAnswer{QStringLiteral("new@x.org"), QStringLiteral("fresh")});
        });
        RunLogin(dlg, [&] {
            dlg.NewUserButton()->click();
            QCOMPARE(dlg.EmailBox()->currentText(), QStringLiteral("new@x.org"));
            QCOMPARE(dlg.PasswordEdit()->text(), QStringLiteral("fresh"));
            QVERIFY(dlg.SavePasswordBox()->isChecked());
        });
    }

    void welcomeWithoutProxyGreysTheFieldsAndStoresOnlyUseProxy()
    {
        // Old values are stored first so that a loss would show. With the box off, OK may write
        // UseProxy but must leave old.proxy and 8888 as they are.
        Settings().Set(SettingKey::Proxy, QStringLiteral("old.proxy"));
        Settings().Set(SettingKey::Port, 8888);
        // The second argument is the proxy taken from the environment, and here it is empty.
        CWelcomeDlg dlg(Settings(), QString());
        QVERIFY(!dlg.UseProxyBox()->isChecked());
        QVERIFY(!dlg.ProxyEdit()->isEnabled());
        QVERIFY(!dlg.PortEdit()->isEnabled());
        QVERIFY(!dlg.ProxyGroup()->isEnabled());
        // One click enables the field and the next greys it again, so the dialog is accepted with
        // the box off, as it started.
        dlg.UseProxyBox()->click();
        QVERIFY(dlg.ProxyEdit()->isEnabled());
        dlg.UseProxyBox()->click();
        QVERIFY(!dlg.ProxyEdit()->isEnabled());
        dlg.accept();
        QCOMPARE(Settings().Get(SettingKey::UseProxy), 0);
        QCOMPARE(Settings().Get(SettingKey::Proxy), QStringLiteral("old.proxy"));
        QCOMPARE(Settings().Get(SettingKey::Port), 8888);
    }

    void welcomeTakesTheProxyOfTheEnvironment()
    {
        // The address has a scheme, a port and a closing slash. The dialog has to split it into
        // the bare host proxy.corp.example and the port 3128.
        CWelcomeDlg dlg(Settings(), QStringLiteral("http://proxy.corp.example:3128/"));
        QString shown;
        // The label texts are joined so that the fragments are found whichever label holds them.
        // QVERIFY2 names the one that is missing.
        for (const QLabel* label : dlg.findChildren<QLabel*>())
            shown += label->text();
        for (const char* word : {"instant messenger.", "a corporation most", "ISPs such"})
            QVERIFY2(shown.contains(QLatin1String(word)), word);
        QVERIFY(dlg.UseProxyBox()->isChecked());
        QVERIFY(dlg.ProxyEdit()->isEnabled());
        QCOMPARE(dlg.ProxyEdit()->text(), QStringLiteral("proxy.corp.example"));
        QCOMPARE(dlg.PortEdit()->value(), 3128);
        dlg.accept();
        QCOMPARE(Settings().Get(SettingKey::UseProxy), 1);
        QCOMPARE(Settings().Get(SettingKey::Proxy), QStringLiteral("proxy.corp.example"));
        QCOMPARE(Settings().Get(SettingKey::Port), 3128);

        // Cancel writes nothing.
        CSettingsStore other(m_env->m_dir.filePath(QStringLiteral("other.ini")));
        // Works on a store of its own, because the first one now holds UseProxy 1 and a host,
        // which would look like values written by the cancelled dialog.
        CWelcomeDlg cancelled(other, QStringLiteral("proxy:1"));
        cancelled.reject();
        QCOMPARE(other.Get(SettingKey::UseProxy), 0);
        QCOMPARE(other.Get(SettingKey::Proxy), QString());
    }

    void registrationStopsAtTheFirstFailedCheck()
    {
        int submitted = 0;
        // The callback decides whether the dialog may close: true accepts it, false keeps it open.
        // It asks the real registration rule, where a value means a failed check, so the typed
        // fields settle the outcome.
        CNewUserDlg dlg(
            [&](const MainWindowRules::RegistrationFields& f) {
                ++submitted;
                return !MainWindowRules::CheckRegistration(f).has_value();
            },
            nullptr);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("New User Information"));
        // No at sign, which is put right before the second submit. The age is never set, so that
        // submit also shows that age 0 passes.
        dlg.EmailEdit()->setText(QStringLiteral("ann.example.org"));
        dlg.NicknameEdit()->setText(QStringLiteral("Ann"));
        dlg.PasswordEdit()->setText(QStringLiteral("pw"));
        dlg.show();
        dlg.SubmitButton()->click();
        QCOMPARE(submitted, 1);
        QVERIFY(dlg.isVisible()); // stays open for corrections
        // Gender and age are not set unless the user sets them.
        QCOMPARE(dlg.Fields().gender, QString());
        QCOMPARE(dlg.Fields().age, 0);
        QCOMPARE(dlg.AgeBox()->text(), QStringLiteral("Not set"));
        // Index 2 is Female and 1 is Male. Until one is picked, the field stays empty.
        dlg.GenderBox()->setCurrentIndex(2);
        QCOMPARE(dlg.Fields().gender, QStringLiteral("Female"));
        dlg.GenderBox()->setCurrentIndex(1);
        QCOMPARE(dlg.Fields().gender, QStringLiteral("Male"));
        dlg.EmailEdit()->setText(QStringLiteral("ann@example.org"));
        dlg.SubmitButton()->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.Email(), QStringLiteral("ann@example.org"));
        QCOMPARE(dlg.Password(), QStringLiteral("pw"));
    }

    void wrongOldPasswordSendsNothing()
    {
        QList<QPair<QString, QString>> changes;
        // The dialog is given the current password to compare with. The callback receives the old
        // and new pair and must stay uncalled until both checks pass.
        CChangePasswordDlg dlg(QStringLiteral("current"), [&](const QString& o, const QString& n) {
            changes.append({o, n});
        });
        QString warning;
        dlg.show();
        dlg.OldEdit()->setText(QStringLiteral("guess"));
        dlg.NewEdit()->setText(QStringLiteral("next"));
        ExpectMessage(&warning);
        dlg.accept();
        QCOMPARE(warning, ShellTexts::WrongOldPassword());
        QVERIFY(changes.isEmpty());
        QVERIFY(dlg.isVisible());

        // The old password is now right, so the check moves on to the new one, which is empty.
        // Each attempt corrects one thing, and the warning text must change with it.
        dlg.OldEdit()->setText(QStringLiteral("current"));
        dlg.NewEdit()->clear();
        ExpectMessage(&warning);
        dlg.accept();
        QCOMPARE(warning, ShellTexts::NoNewPassword());
        QVERIFY(changes.isEmpty());

        // No ExpectMessage() this time, as the attempt goes through without a box.
        dlg.NewEdit()->setText(QStringLiteral("next"));
        dlg.accept();
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first(), qMakePair(QStringLiteral("current"), QStringLiteral("next")));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    void waitDialogAnimatesWhileOpen()
    {
        CWaitDlg dlg;
        // The animation is polled because it may start only once the dialog is shown. After exec()
        // the object still exists, so the test can ask whether closing stopped it.
        QTimer::singleShot(0, &dlg, [&] {
            QTRY_VERIFY(dlg.IsAnimating());
            dlg.reject();
        });
        QCOMPARE(dlg.exec(), int(QDialog::Rejected));
        QVERIFY(!dlg.IsAnimating());
    }
};

// Supplies main() and runs the private slots as tests, with init() and cleanup() around each. The
// .moc include after it is needed because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestSignOnDialogs)
#include "tst_SignOnDialogs.moc"
