// Two client sessions against the real qvserverd: sign-on, presence between them, and a server
// that dies and comes back while one of them has messages waiting to go.

#include "ServerProcess.h"
#include "ServerTestClient.h"
#include "SessionFixture.h"

#include "Packet.h"
#include "session/SessionTexts.h"

#include <QtTest>

namespace {

const QString kPassword = QStringLiteral("s3cret pass");
constexpr int kLongWaitMs = 30000;

// One user: registered on the server with the other in its group "Friends", then a session.
struct User
{
    User(const QString& address, const CSessionWnd::Timings& timings) : email(address), h(timings)
    {
    }

    QString email;
    SessionHarness h;
    QStringList messages; // texts of the MESSAGE commands received, in order
    QStringList offline;  // texts of the messages that came in OFFLINEMESSAGES
    int offlineLists = 0;

    void Use(const ServerProcess& server)
    {
        h.UseServer(server.host(), server.port(), email, kPassword);
    }

    // The message handlers belong to the messaging windows; here they only record.
    void RecordMessages()
    {
        h.Session().SetCommandHandler(Command::Message, [this](const Packet& p) {
            messages.append(p.GetStringAtIndex(2));
            h.Session().PostCommand(p.m_strFrom, QStringLiteral("MESSAGERECEIVED"),
                                    {p.GetStringAtIndex(0)});
        });
        h.Session().SetCommandHandler(Command::OfflineMessages, [this](const Packet& p) {
            for (int i = 0; i < p.ParamCount(); ++i)
                offline.append(p.GetPacketAtIndex(i)->GetStringAtIndex(2));
            ++offlineLists;
        });
    }

    bool Sees(const User& other, bool away = false) const
    {
        const auto c = h.m_contacts.FindContact(other.email, QString());
        return c && c->m_bOnline && c->m_bAway == away;
    }
};

bool Prepare(const ServerProcess& server, const QString& owner, const QString& contact)
{
    return RegisterWithContact(server.port(), owner, kPassword, contact);
}

QString MessageId(int n)
{
    return QStringLiteral("1218202612000%1").arg(n);
}

} // namespace

class TestSessionEndToEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void twoUsersSeeEachOther();
    void serverRestartKeepsQueuedMessages();

private:
    ServerProcess m_server;
    int m_nRun = 0;
};

void TestSessionEndToEnd::initTestCase()
{
    Packet::SetVersion(QStringLiteral("3.00"));
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

void TestSessionEndToEnd::twoUsersSeeEachOther()
{
    ++m_nRun;
    const QString annEmail = QStringLiteral("ann%1@example.org").arg(m_nRun);
    const QString bobEmail = QStringLiteral("bob%1@example.org").arg(m_nRun);
    QVERIFY(Prepare(m_server, annEmail, bobEmail));
    QVERIFY(Prepare(m_server, bobEmail, annEmail));

    User ann(annEmail, SessionHarness::ManualTimings());
    User bob(bobEmail, SessionHarness::ManualTimings());
    ann.Use(m_server);
    bob.Use(m_server);

    QVERIFY(ann.h.Session().SignOn(1, QString()));
    QTRY_COMPARE_WITH_TIMEOUT(ann.h.m_ui.StatusTexts().last(),
                              SessionTexts::CheckingOfflineMessages(), kLongWaitMs);
    QVERIFY(ann.h.m_contacts.FindContact(bobEmail, QStringLiteral("Friends")));
    QVERIFY(!ann.Sees(bob));

    QVERIFY(bob.h.Session().SignOn(1, QString()));
    QTRY_VERIFY_WITH_TIMEOUT(bob.Sees(ann), kLongWaitMs); // LOGGEDON at bob's sign-on
    QTRY_VERIFY_WITH_TIMEOUT(ann.Sees(bob), kLongWaitMs); // LOGIN from bob
    QCOMPARE(ann.h.m_ui.m_listStatus.last().text,
             QStringLiteral("bob%1 logged in. . .").arg(m_nRun));
    QCOMPARE(ann.h.Session().OwnNickname(), QStringLiteral("ann%1").arg(m_nRun));

    ann.h.Session().OnStatusEntryChosen(StatusEntry::Away);
    QTRY_VERIFY_WITH_TIMEOUT(bob.Sees(ann, true), kLongWaitMs);
    ann.h.Session().OnStatusEntryChosen(StatusEntry::Back);
    QTRY_VERIFY_WITH_TIMEOUT(bob.Sees(ann, false), kLongWaitMs);

    bob.h.Session().LogOff();
    QTRY_VERIFY_WITH_TIMEOUT(!ann.Sees(bob), kLongWaitMs);
    QCOMPARE(ann.h.m_ui.m_listStatus.last().text,
             QStringLiteral("bob%1 logged out. . .").arg(m_nRun));
}

void TestSessionEndToEnd::serverRestartKeepsQueuedMessages()
{
    ++m_nRun;
    const QString annEmail = QStringLiteral("ann%1@example.org").arg(m_nRun);
    const QString bobEmail = QStringLiteral("bob%1@example.org").arg(m_nRun);
    QVERIFY(Prepare(m_server, annEmail, bobEmail));
    QVERIFY(Prepare(m_server, bobEmail, annEmail));

    // Bob's cycle runs by itself; ann's attempt is made by hand once bob is back, so that
    // ann's messages find bob online and the order of events is fixed.
    CSessionWnd::Timings quick = SessionHarness::ManualTimings();
    quick.reconnectDelayMs = 200;
    User ann(annEmail, SessionHarness::ManualTimings());
    User bob(bobEmail, quick);
    bob.RecordMessages();
    ann.Use(m_server);
    bob.Use(m_server);
    QVERIFY(ann.h.Session().SignOn(1, QString()));
    QTRY_COMPARE_WITH_TIMEOUT(ann.h.m_ui.StatusTexts().last(),
                              SessionTexts::CheckingOfflineMessages(), kLongWaitMs);
    QVERIFY(bob.h.Session().SignOn(1, QString()));
    QTRY_VERIFY_WITH_TIMEOUT(ann.Sees(bob) && bob.Sees(ann), kLongWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(bob.offlineLists, 1, kLongWaitMs);

    m_server.kill();
    QTRY_VERIFY_WITH_TIMEOUT(ann.h.Session().IsReconnecting(), kLongWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(bob.h.Session().IsReconnecting(), kLongWaitMs);
    QVERIFY(!ann.Sees(bob));

    // Written while the server is away: they wait in ann's send queue.
    for (int n = 1; n <= 3; ++n)
        ann.h.Session().PostCommand(
            bobEmail, QStringLiteral("MESSAGE"),
            {MessageId(n), QString(), QStringLiteral("queued %1").arg(n), QString()});

    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    ann.Use(m_server); // a new port: the next discovery reads it
    bob.Use(m_server);
    QTRY_VERIFY_WITH_TIMEOUT(bob.h.Session().IsSignedOn(), kLongWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(bob.offlineLists, 2, kLongWaitMs); // bob is fully back
    QVERIFY(bob.offline.isEmpty());
    QVERIFY(bob.messages.isEmpty());

    ann.h.Session().OnReconnectTimer();
    QTRY_VERIFY_WITH_TIMEOUT(ann.h.Session().IsSignedOn(), kLongWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(ann.Sees(bob) && bob.Sees(ann), kLongWaitMs);

    // Each once, in order; a last message proves nothing else was on its way.
    ann.h.Session().PostCommand(bobEmail, QStringLiteral("MESSAGE"),
                                {MessageId(9), QString(), QStringLiteral("last"), QString()});
    QTRY_COMPARE_WITH_TIMEOUT(bob.messages.size(), 4, kLongWaitMs);
    QCOMPARE(bob.messages, (QStringList{QStringLiteral("queued 1"), QStringLiteral("queued 2"),
                                        QStringLiteral("queued 3"), QStringLiteral("last")}));
    QVERIFY(bob.offline.isEmpty());
    QCOMPARE(ann.h.Session().ReconnectAttempts(), 1);
}

QTEST_GUILESS_MAIN(TestSessionEndToEnd)
#include "tst_SessionEndToEnd.moc"
