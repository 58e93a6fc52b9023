// Draws the pictures of docs/: the welcome, registration and login dialogs and the main window
// signed off and signed on (against a qvserverd of the build). Not a test; run it on a real
// display (Xvfb is enough):
//   cmake --build build --target shell_screens
//   QV_BUILD_BIN=build/bin DISPLAY=:99 build/bin/shell_screens docs

#include "MainDlgFixture.h"
#include "ServerProcess.h"

#include "session/SessionWnd.h"
#include "shell/widgets/LoginDlg.h"
#include "shell/widgets/NewUserDlg.h"
#include "shell/widgets/WelcomeDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

QString g_strOut;

void Save(QWidget* w, const QString& name)
{
    QTest::qWait(200); // let the window system draw once
    w->grab().save(g_strOut + QLatin1Char('/') + name);
}

void ClickOk(QDialog* dlg)
{
    dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    g_strOut = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    qunsetenv("http_proxy");

    ServerProcess server;
    if (!server.start()) {
        qWarning("qvserverd: %s", qPrintable(server.errorString()));
        return 1;
    }
    MainDlgHarness env;
    env.Settings().Set(SettingKey::UsePublic, 0);
    env.Settings().Set(SettingKey::DefaultServer, server.host());
    env.Settings().Set(SettingKey::DefaultServerPort, server.port());
    CMainDlg& main = env.Make();
    main.move(40, 40);
    main.show();
    if (!QTest::qWaitForWindowExposed(&main))
        return 1;
    Save(&main, QStringLiteral("main-signed-off.png"));

    const QString email = QStringLiteral("ann@example.org");
    WhenModal<CWelcomeDlg>([](CWelcomeDlg* dlg) {
        Save(dlg, QStringLiteral("welcome.png"));
        ClickOk(dlg);
    });
    WhenModal<CNewUserDlg>([email](CNewUserDlg* dlg) {
        dlg->EmailEdit()->setText(email);
        dlg->NicknameEdit()->setText(QStringLiteral("Ann"));
        dlg->PasswordEdit()->setText(QStringLiteral("secret"));
        Save(dlg, QStringLiteral("registration.png"));
        WhenModal<QMessageBox>([email](QMessageBox* box) {
            box->accept();
            WhenModal<CLoginDlg>([email](CLoginDlg* login) {
                login->EmailBox()->setEditText(email);
                login->PasswordEdit()->setText(QStringLiteral("secret"));
                Save(login, QStringLiteral("login.png"));
                ClickOk(login);
            });
        });
        dlg->SubmitButton()->click();
    });
    main.Start();
    if (!QTest::qWaitFor(
            [&] { return main.Session().IsSignedOn() && main.StatusBox()->count() == 6; }, 20000))
        return 1;
    // A few contacts, as the contact list editor would add them.
    CContactList& contacts = main.Contacts();
    contacts.AddGroup(QStringLiteral("Friends"), true);
    contacts.AddContact(QStringLiteral("Friends"), QStringLiteral("bob@example.org"),
                        QStringLiteral("Bob"));
    contacts.AddContact(QStringLiteral("Friends"), QStringLiteral("dan@example.org"),
                        QStringLiteral("Dan"));
    contacts.AddGroup(QStringLiteral("Work"), true);
    contacts.AddContact(QStringLiteral("Work"), QStringLiteral("cat@example.org"),
                        QStringLiteral("Cat"));
    contacts.SetContactOnline(QStringLiteral("bob@example.org"), false);
    contacts.SetContactOnline(QStringLiteral("cat@example.org"), true);
    contacts.SetContactOffline(QStringLiteral("dan@example.org"));
    QTest::qWait(500);
    main.SetStatus(QStringLiteral("Bob logged in. . ."), false, 0);
    QTest::qWait(100);
    Save(&main, QStringLiteral("main-signed-on.png"));
    main.Session().SetPref(LongPref::AskBeforeExit, 0);
    main.close();
    return 0;
}
