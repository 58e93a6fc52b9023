// Draws the pictures of docs/: the welcome, registration and login dialogs and the main window
// signed off and signed on (against a qvserverd of the build). Not a test; run it on a real
// display (Xvfb is enough):
//   cmake --build build --target shell_screens
//   QV_BUILD_BIN=build/bin DISPLAY=:99 build/bin/shell_screens docs
// Two more sets show the client following the desktop's look, named hidpi-* and dark-*: on a
// screen of pixel ratio 2 the login dialog and the main window signed on, and under a dark
// desktop palette the main window signed on and a message window (with openbox running):
//   QT_SCALE_FACTOR=2 QV_BUILD_BIN=build/bin DISPLAY=:99 build/bin/shell_screens docs hidpi
//   QV_BUILD_BIN=build/bin DISPLAY=:99 build/bin/shell_screens docs dark

#include "DesktopPalettes.h"
#include "MainDlgFixture.h"
#include "ServerProcess.h"

#include "messaging/widgets/MessageDlg.h"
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
QString g_strSet; // empty for the first-start pictures, else "hidpi" or "dark"

// Only the pictures of the set asked for; the others' names are those of the first start.
void Save(QWidget* w, const QString& name, const QStringList& sets = {QString()})
{
    if (!sets.contains(g_strSet))
        return;
    QTest::qWait(200); // let the window system draw once
    const QString prefix = g_strSet.isEmpty() ? QString() : g_strSet + QLatin1Char('-');
    w->grab().save(g_strOut + QLatin1Char('/') + prefix + name);
}

// A message from Bob, opening in its own window.
QWidget* ShowMessage(CMainDlg& main, const QString& to)
{
    main.Session().SetPref(LongPref::PopupMessages, 1);
    auto p = std::make_unique<Packet>();
    p->AddHeader(to, QStringLiteral("MESSAGE"), QStringLiteral("bob@example.org"));
    for (const QString& text :
         {QStringLiteral("m1"), QString(),
          QStringLiteral("Lunch at the usual place? The menu is on www.example.org/lunch"),
          QString()})
        p->AddStringParam(text);
    main.Session().Dispatch(std::move(p));
    QWidget* window = nullptr;
    QTest::qWaitFor(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (qobject_cast<CMessageDlg*>(w) && w->isVisible())
                    return (window = w) != nullptr;
            }
            return false;
        },
        10000);
    return window;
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
    g_strSet = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (g_strSet == QLatin1String("dark")) {
        // As a dark desktop theme hands it to every program.
        QApplication::setPalette(DarkPalettes().at(1).palette);
    }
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
                Save(login, QStringLiteral("login.png"), {QString(), QStringLiteral("hidpi")});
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
    Save(&main, QStringLiteral("main-signed-on.png"),
         {QString(), QStringLiteral("hidpi"), QStringLiteral("dark")});
    if (g_strSet == QLatin1String("dark")) {
        QWidget* message = ShowMessage(main, email);
        if (!message)
            return 1;
        Save(message, QStringLiteral("message-window.png"), {QStringLiteral("dark")});
    }
    main.Session().SetPref(LongPref::AskBeforeExit, 0);
    main.close();
    return 0;
}
