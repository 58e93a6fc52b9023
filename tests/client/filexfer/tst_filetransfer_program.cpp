// The file transfers as the program composes them (core object, main window, transfer
// windows, offscreen) on a session signed on to the fake server: "Send File" is offered for an
// online contact, files dropped on a row are offered and open the transfer window, an arriving
// offer blinks the tray and plays its sound while it is asked, and signing off closes the
// window, which cancels the running send toward its peer.

#include "FakeServer.h"
#include "MainDlgFixture.h"
#include "SessionFixture.h"

#include "contacts/widgets/AlertDlg.h"
#include "filexfer/widgets/FileTransferDlg.h"
#include "filexfer/widgets/FileTransferWindows.h"
#include "session/SessionWnd.h"

#include <QFile>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {
const QString kAnn = QStringLiteral("ann@example.com");
const QString kBob = QStringLiteral("bob@example.com");
} // namespace

class TestFileTransferProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Packet::SetVersion(QStringLiteral("3.00")); }
    void transfersInTheProgram();
};

void TestFileTransferProgram::transfersInTheProgram()
{
    FakeServer server;
    QVERIFY(server.Listen());
    MainDlgHarness env;
    env.Settings().Set(SettingKey::UsePublic, 0);
    env.Settings().Set(SettingKey::DefaultServer, server.Host());
    env.Settings().Set(SettingKey::DefaultServerPort, int(server.Port()));
    env.Settings().Set(SettingKey::AutoLogon, 1);
    env.Settings().Set(SettingKey::AutoEmail, kAnn);
    env.m_keyring.m_secrets.insert(QLatin1String(CRememberedPassword::kName),
                                   QStringLiteral("secret"));
    env.Make();
    CQuorvantisClient& client = *env.m_pClient;
    CFileTransferWindows& windows = env.m_pUi->Transfers();

    QVERIFY(client.Session().SignOn(1, QString()));
    QVERIFY(server.WaitForCommand(QStringLiteral("NETANNOUNCE")));
    server.Send(ServerPacket(QStringLiteral("ACCEPT")).Get());
    QTRY_VERIFY(client.Session().IsConnected());
    client.Contacts().AddGroup(QStringLiteral("Friends"), true);
    client.Contacts().AddContact(QStringLiteral("Friends"), kBob, QStringLiteral("Bob"));
    client.Contacts().SetContactOnline(kBob, false);
    const ContactEntry* bob = client.Contacts().EntriesOf(kBob).first();

    QVERIFY(client.ContactCommands().IsRowItemEnabled(RowMenu::Online, RowCommand::SendFile));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dropped.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("hello") == 5);
    file.close();
    client.ContactCommands().OfferFiles(ContactRef::Of(*bob), {path});
    const int from = server.PacketCount();
    const Packet* offer = server.WaitForCommand(QStringLiteral("REQUESTFILETRANSFER"));
    QVERIFY(offer);
    QCOMPARE(offer->GetStringAtIndex(2), path);
    QVERIFY(windows.Window() && windows.Window()->isVisible());
    QCOMPARE(windows.Window()->List()->topLevelItem(0)->text(0), QStringLiteral("To: Bob"));

    // Bob offers a file back: the tray blinks and the sound plays while the question is up.
    bool blinkedWhileAsked = false;
    QTimer user;
    connect(&user, &QTimer::timeout, &user, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* alert = qobject_cast<CAlertDlg*>(w);
            if (!alert || !alert->IsRunning())
                continue;
            user.stop();
            blinkedWhileAsked = env.Main().Attention().PendingFileOffers().size() == 1 &&
                                env.Main().Attention().IsBlinking();
            alert->CancelButton()->click();
            return;
        }
    });
    user.start(10);
    const int played = env.m_sounds.m_listPlayed.size();
    auto back = std::make_unique<Packet>();
    back->AddHeader(kAnn, QStringLiteral("REQUESTFILETRANSFER"), kBob);
    back->AddLongParam(1);
    back->AddStringParam(QStringLiteral("kb"));
    back->AddStringParam(QStringLiteral("/b/x"));
    back->AddStringParam(QStringLiteral("x"));
    back->AddLongParam(1);
    server.Send(*back);
    QVERIFY(server.WaitForCommand(QStringLiteral("CANCELFILETRANSFER"), from));
    QVERIFY(windows.Window()); // the window stays for the send
    QVERIFY(blinkedWhileAsked);
    QVERIFY(env.Main().Attention().PendingFileOffers().isEmpty());
    QCOMPARE(env.m_sounds.m_listPlayed.size(), played + 1);

    // Signing off closes the window: the running send is cancelled toward bob first.
    const int beforeSignOff = server.PacketCount();
    client.Session().LogOff();
    const Packet* cancel =
        server.WaitForCommand(QStringLiteral("CANCELFILETRANSFER"), beforeSignOff);
    QVERIFY(cancel);
    QCOMPARE(cancel->GetStringAtIndex(1), path);
    QCOMPARE(cancel->GetStringAtIndex(2), QStringLiteral("Sender cancelled"));
    QTRY_VERIFY(!windows.Window());
}

QTEST_MAIN(TestFileTransferProgram)
#include "tst_filetransfer_program.moc"
