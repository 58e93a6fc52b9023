// The preferences through the whole program, offscreen, against qvserverd: the server chosen on
// "Connection" while signed off is the one the next sign-on reaches; the nickname changed on
// "User" reaches another user's contact list when that user refreshes it; the away message set
// on "Personal" travels with AWAY.

#include "MainDlgFixture.h"
#include "ServerProcess.h"
#include "ServerTestClient.h"
#include "SessionFixture.h"

#include "FakeServer.h"
#include "contacts/commands/NicknameUpdate.h"
#include "prefs/widgets/MessagePage.h"
#include "prefs/widgets/PrefSheet.h"
#include "prefs/widgets/ProxyPage.h"
#include "prefs/widgets/UserPage.h"
#include "session/SessionWnd.h"
#include "shell/widgets/StatusLine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using PrefsRules::PrefPage;

namespace {

const QString kAnn = QStringLiteral("ann@example.org");
const QString kBob = QStringLiteral("bob@example.org");
const QString kPassword = QStringLiteral("pass word 1");
constexpr int kWaitMs = 30000;

// An account whose group "Friends" holds contact.
bool Register(const ServerProcess& server, const QString& email, const QString& contact)
{
    ServerTestClient client(email);
    if (!client.connectTo(server.port()) ||
        client.registerUser(email.section(u'@', 0, 0), kPassword) != QLatin1String("OK") ||
        !client.signOn(kPassword))
        return false;
    Packet group;
    group.AddHeader(QStringLiteral("SERVER"), QStringLiteral("ADDGROUPS"), email);
    group.AddStringParam(QStringLiteral("Friends"));
    group.AddLongParam(1);
    client.send(group);
    client.send(QStringLiteral("SERVER"), QStringLiteral("ADDNAMES"),
                {contact, contact.section(u'@', 0, 0), QStringLiteral("Friends")});
    return client.waitFor(QStringLiteral("NEXTPREF")) && client.waitFor(QStringLiteral("NEXTPREF"));
}

// Opens "&Preferences" from the main window's menu; edit runs on the sheet once it is up, and
// the sheet ends with OK.
void RunPreferences(CMainDlg& main, const std::function<void(CPrefSheet&)>& edit)
{
    bool ran = false;
    WhenModal<CPrefSheet>([&](CPrefSheet* sheet) {
        edit(*sheet);
        ran = true;
        sheet->OkButton()->click();
    });
    main.Action(CMainDlg::kCmdPreferences)->trigger(); // returns once the sheet has closed
    QVERIFY(ran);
}

} // namespace

class TestPrefsEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qunsetenv("http_proxy");
        Packet::SetVersion(QStringLiteral("3.00"));
    }

    void preferencesReachTheServerAndOtherUsers()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        QVERIFY(Register(server, kAnn, kBob));
        QVERIFY(Register(server, kBob, kAnn));

        // Ann: the whole program, configured for a server that is not there.
        MainDlgHarness ann;
        CSettingsStore& settings = ann.Settings();
        settings.Set(SettingKey::FirstTime, 0);
        settings.Set(SettingKey::UsePublic, 0);
        settings.Set(SettingKey::DefaultServer, QStringLiteral("127.0.0.1"));
        settings.Set(SettingKey::DefaultServerPort, FakeServer::RefusingPort());
        settings.Set(SettingKey::AutoLogon, 1);
        settings.Set(SettingKey::AutoEmail, kAnn);
        ann.m_keyring.m_secrets.insert(QLatin1String(CRememberedPassword::kName), kPassword);
        CMainDlg& main = ann.Make();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        // Signed off, the sheet has two pages; "Connection" points the client at the server.
        RunPreferences(main, [&](CPrefSheet& sheet) {
            QCOMPARE(sheet.Tabs()->count(), 2);
            sheet.ShowPage(PrefPage::Connection);
            auto* page = sheet.PageAs<CProxyPage>(PrefPage::Connection);
            QVERIFY(!page->UsePublicBox()->isChecked());
            page->ServerPortEdit()->setText(QString::number(server.port()));
        });
        QCOMPARE(settings.Get(SettingKey::DefaultServerPort), int(server.port()));
        QVERIFY(main.Session().SignOn(1, QString()));
        QTRY_COMPARE_WITH_TIMEOUT(main.StatusLine()->Text(), kAnn, kWaitMs);
        QVERIFY(main.Session().IsConnected());

        // Bob: a session of his own, whose list shows Ann by the name he gave her.
        SessionHarness bob;
        CNicknameUpdate bobNames(bob.Session(), bob.m_contacts);
        bob.UseServer(server.host(), server.port(), kBob, kPassword);
        QVERIFY(bob.Session().SignOn(1, QString()));
        auto annAtBob = [&]() -> const ContactEntry* {
            const auto entries = bob.m_contacts.EntriesOf(kAnn);
            return entries.isEmpty() ? nullptr : entries.first();
        };
        // The chain has run through LOGGEDON: Ann is listed, and online.
        QTRY_VERIFY_WITH_TIMEOUT(annAtBob() && annAtBob()->m_bShown, kWaitMs);
        QCOMPARE(annAtBob()->m_strNickname, QStringLiteral("ann"));

        // "User" and "Personal" in one opening: one batch behind the wait dialog.
        RunPreferences(main, [&](CPrefSheet& sheet) {
            QCOMPARE(sheet.Tabs()->count(), 7);
            sheet.ShowPage(PrefPage::User);
            sheet.PageAs<CUserPage>(PrefPage::User)
                ->NicknameEdit()
                ->setText(QStringLiteral("Annie Prefs"));
            sheet.ShowPage(PrefPage::Personal);
            sheet.PageAs<CMessagePage>(PrefPage::Personal)
                ->AwayMessageEdit()
                ->setPlainText(QStringLiteral("Back at five"));
        });
        QVERIFY(!main.Session().IsBatchActive()); // the wait ended with the batch
        QCOMPARE(main.Session().OwnNickname(), QStringLiteral("Annie Prefs"));

        // Bob's next refresh of the name shows the new one.
        bob.Session().PostCommand(QStringLiteral("SERVER"), QStringLiteral("UPDATENICKNAME"),
                                  {kAnn});
        QTRY_COMPARE_WITH_TIMEOUT(annAtBob()->m_strNickname, QStringLiteral("Annie Prefs"),
                                  kWaitMs);

        // Ann goes away: Bob sees the message she set.
        QComboBox* status = main.StatusBox();
        emit status->activated(status->findText(QStringLiteral("Away")));
        QVERIFY(main.Session().IsAway());
        QTRY_VERIFY_WITH_TIMEOUT(annAtBob()->m_bAway, kWaitMs);
        QCOMPARE(annAtBob()->m_strAwayMessage, QStringLiteral("Back at five"));
    }
};

QTEST_MAIN(TestPrefsEndToEnd)
#include "tst_PrefsEndToEnd.moc"
