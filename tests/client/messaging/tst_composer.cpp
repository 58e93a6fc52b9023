// The composer's behaviour against a recording host and window: writing notices, OK's checks and
// questions, SENDTOMANY, pending marks and the sent record in an open log.

#include "MessagingFixtures.h"
#include "messaging/Composer.h"
#include "messaging/LogController.h"
#include "messaging/MessagingTexts.h"

#include <QtTest>

namespace {
// Serves both as the host's own address and as an entry of Contacts(), so a test can address a
// message to the user himself.
const QString kMe = QStringLiteral("me@x");

// Lets a real log be built without a session: packets are dropped and the wait dialog returns true
// at once instead of blocking.
class NullLogHost : public ILogHost
{
public:
    void PostPacket(const Packet&) override {}
    bool RunWaitDialog() override { return true; }
    void CloseWaitDialog() override {}
};

// The session's side and the window's boxes, recorded together.
class RecordingComposerHost : public IComposerHost, public IComposerUi
{
public:
    void PostPacket(const Packet& packet) override
    {
        m_sent << MessagingFixtures::Describe(packet);
        // Describe shows a nested message only as <body>, so its content is kept apart for closer
        // checks. The body is the last parameter, after the addresses: with three recipients it is
        // at index 3.
        if (packet.m_strCommand == QLatin1String("SENDTOMANY")) {
            m_body = packet.GetPacketAtIndex(packet.ParamCount() - 1);
        }
    }
    bool IsConnected() override { return m_bConnected; }
    void StoreSendIfOffline(int nValue) override { m_nStored = nValue; }
    RecipientPresence Presence(const QString& email) override
    {
        // Being gone wins over being offline, and an address in neither list counts as online, so
        // a test names just the exceptions.
        if (m_gone.contains(email)) {
            return RecipientPresence::NotAContact;
        }
        return m_offline.contains(email) ? RecipientPresence::Offline : RecipientPresence::Online;
    }
    QString OwnEmail() override { return kMe; }
    QString PersonalMessage() override { return QStringLiteral("at lunch"); }
    QString NewMessageId() override { return QStringLiteral("070120261200005"); }
    // A fixed clock, like the fixed message id, lets the tests compare times and ids exactly.
    QDateTime Now() override { return QDateTime(QDate(2026, 7, 1), QTime(12, 0)); }
    void Warn(const QString& caption, const QString& text) override
    {
        m_warnings << caption + QStringLiteral(": ") + text;
    }
    bool AskSendOffline(const QString& nickname, const QString& email) override
    {
        m_questions << nickname + QLatin1Char('/') + email;
        // The answer is no unless a test sets m_bAnswer, so an offline contact that is asked about
        // is left out by default.
        return m_bAnswer;
    }
    void MarkPending(const QString& email, const QString& id) override
    {
        m_pending << email + QLatin1Char(' ') + id;
    }
    CLogController* FindLog(const QString& email) override
    {
        // Hands out the log just for the address it was opened for; other recipients get null, as
        // if no log were open.
        return m_log && m_log->Key() == email ? m_log : nullptr;
    }

    QStringList m_sent, m_warnings, m_questions, m_pending;
    QStringList m_offline, m_gone;
    bool m_bAnswer = false;
    bool m_bConnected = true;
    // -1 means the preference was never stored, which tells that case from a stored 0.
    int m_nStored = -1;
    std::unique_ptr<Packet> m_body;
    CLogController* m_log = nullptr;
};

// The order counts: ClickEntry takes an index into this list, so 1 is Bob and 2 is Cy, and the
// addresses sent also follow it.
RecipientList Contacts()
{
    return {{QStringLiteral("ann@x"), QStringLiteral("Ann")},
            {QStringLiteral("bob@x"), QStringLiteral("Bob")},
            {QStringLiteral("cy@x"), QStringLiteral("Cy")},
            {kMe, QStringLiteral("Me")}};
}
} // namespace

// Each test builds its own host and composer, so nothing carries over between them. The host is
// passed twice, once as the session's side and once as the window's boxes.
class TestComposer : public QObject
{
    Q_OBJECT

private slots:
    void cancelWithdrawsTheNotice();
    void noticesFollowTheCheckList();
    void blankMessageWarnsAfterStoringThePreference();
    void noRecipientsWarns();
    void offlineContactDeclinedIsLeftOut();
    void sendIfOfflineAsksNothing();
    void replyCarriesTheQuoteAndOpenLogsGetTheRecord();
    void recipientThatLeftTheListEndsTheComposer();
    void everyoneDeclinedSendsNothing();
    void notConnectedKeepsTheMessage();
};

// Adding the same address twice gives one INCOMING, and cancelling gives one CANCELINCOMING to
// match it.
void TestComposer::cancelWithdrawsTheNotice()
{
    RecordingComposerHost host;
    CComposer composer(host, host, Contacts(), false);
    composer.AddRecipient(QStringLiteral("ann@x"), QStringLiteral("Ann"));
    composer.AddRecipient(QStringLiteral("ann@x"), QStringLiteral("Ann"));
    composer.Cancel();
    QCOMPARE(host.m_sent, (QStringList{"INCOMING ann@x", "CANCELINCOMING ann@x"}));
}

void TestComposer::noticesFollowTheCheckList()
{
    RecordingComposerHost host;
    CComposer composer(host, host, Contacts(), false);
    composer.ClickEntry(1, true);
    composer.ClickEntry(2, false); // never checked: still withdrawn
    composer.ClickEntry(1, false);
    composer.AddRecipient(QStringLiteral("zed@y"), QStringLiteral("Zed"));
    QCOMPARE(host.m_sent, (QStringList{"INCOMING bob@x", "CANCELINCOMING cy@x",
                                       "CANCELINCOMING bob@x", "INCOMING zed@y"}));
    // Bob was checked and unchecked again, so Zed alone is left, with a space on either side of
    // the name.
    QCOMPARE(composer.RecipientLine(), QStringLiteral(" Zed "));
}

void TestComposer::blankMessageWarnsAfterStoringThePreference()
{
    RecordingComposerHost host;
    CComposer composer(host, host, Contacts(), true);
    composer.AddRecipient(QStringLiteral("ann@x"), QStringLiteral("Ann"));
    // Drops the INCOMING notice from AddRecipient, so that the next check sees just what Ok sends.
    host.m_sent.clear();
    QCOMPARE(composer.Ok(QString()), CComposer::OkResult::StayOpen);
    // The 1 comes from the true given to the constructor. Ok posts and stores the preference
    // before it looks at the text, so even a refused message saves it.
    QCOMPARE(host.m_sent, QStringList{"NEWLONGPREFS SERVER SendIfOffline 1"});
    QCOMPARE(host.m_nStored, 1);
    QCOMPARE(host.m_warnings, QStringList{"Message Alert: You may not send a blank message."});
}

void TestComposer::noRecipientsWarns()
{
    RecordingComposerHost host;
    CComposer composer(host, host, Contacts(), false);
    QCOMPARE(composer.Ok(QStringLiteral("hi")), CComposer::OkResult::StayOpen);
    QCOMPARE(host.m_warnings, QStringList{"Message Alert: You did not pick any recipients."});
    // The preference is stored here too, as 0, although the recipient check stops the message.
    QCOMPARE(host.m_nStored, 0);
}

void TestComposer::offlineContactDeclinedIsLeftOut()
{
    RecordingComposerHost host;
    // zed@y is marked offline as well, to prove that the missing question about him comes from his
    // being an added recipient and not from his presence.
    host.m_offline = QStringList{QStringLiteral("bob@x"), QStringLiteral("zed@y")};
    CComposer composer(host, host, Contacts(), false);
    composer.AddRecipient(QStringLiteral("zed@y"), QStringLiteral("Zed")); // not a contact
    composer.AddRecipient(QStringLiteral("bob@x"), QStringLiteral("Bob"));
    composer.AddRecipient(QStringLiteral("ann@x"), QStringLiteral("Ann"));
    composer.AddRecipient(kMe, QStringLiteral("Me"));
    host.m_sent.clear();
    QCOMPARE(composer.Ok(QStringLiteral("hello")), CComposer::OkResult::Sent);
    // Only the offline contact is asked about; added recipients never are.
    QCOMPARE(host.m_questions, QStringList{"Bob/bob@x"});
    // Checked contacts come first, in the order of Contacts(), and added recipients follow: zed@y
    // is last although he was added first. bob@x is missing because the question about him was
    // answered no.
    QCOMPARE(host.m_sent, (QStringList{"NEWLONGPREFS SERVER SendIfOffline 0",
                                       "SENDTOMANY SERVER ann@x me@x zed@y <body>"}));
    // A failed QVERIFY leaves the test, so the lines below never dereference a null body.
    QVERIFY(host.m_body);
    QCOMPARE(MessageBody::Read(*host.m_body).m_strText, QStringLiteral("hello"));
    QCOMPARE(MessageBody::Read(*host.m_body).m_strPersonalMessage, QStringLiteral("at lunch"));
    QCOMPARE(MessageBody::Read(*host.m_body).m_strQuotedText, QString());
    // The user's own address gets the message but no pending mark.
    QCOMPARE(host.m_pending, (QStringList{"ann@x 070120261200005", "zed@y 070120261200005"}));
}

void TestComposer::sendIfOfflineAsksNothing()
{
    RecordingComposerHost host;
    host.m_offline = QStringList{QStringLiteral("bob@x")};
    CComposer composer(host, host, Contacts(), false);
    composer.AddRecipient(QStringLiteral("bob@x"), QStringLiteral("Bob"));
    // Overrides the false given to the constructor. m_bAnswer is still false, so if Bob were asked
    // about he would be dropped and the SENDTOMANY below would not appear.
    composer.SetSendIfOffline(true);
    QCOMPARE(composer.Ok(QStringLiteral("hi")), CComposer::OkResult::Sent);
    QVERIFY(host.m_questions.isEmpty());
    QCOMPARE(host.m_sent.last(), QStringLiteral("SENDTOMANY SERVER bob@x <body>"));
    QCOMPARE(host.m_nStored, 1);
}

void TestComposer::replyCarriesTheQuoteAndOpenLogsGetTheRecord()
{
    RecordingComposerHost host;
    NullLogHost logHost;
    CLogController log(QStringLiteral("ann@x"), QStringLiteral("Ann"), kMe, logHost,
                       [](const CMessageRecord&) { return QStringLiteral("Me"); });
    host.m_log = &log;
    // The spaces and the line end around the quoted text are there to be trimmed: "  lunch?\r\n"
    // becomes "lunch?" under the heading line.
    CComposer composer(host, host, Contacts(), false, MakeReplyQuote(QStringLiteral("  lunch?\r\n")));
    composer.AddRecipient(QStringLiteral("ann@x"), QStringLiteral("Ann"));
    QCOMPARE(composer.Ok(QStringLiteral("yes")), CComposer::OkResult::Sent);
    QCOMPARE(MessageBody::Read(*host.m_body).m_strQuotedText,
             QStringLiteral("In response to:\r\nlunch?"));
    // The log's key equals the recipient's address, so FindLog returns it and the composer adds
    // exactly one record, bearing the same id that the host gave out.
    QCOMPARE(log.Model().rowCount(), 1);
    const CMessageRecord& sent = log.Model().Record(0);
    QCOMPARE(sent.m_strFrom, kMe);
    QCOMPARE(sent.m_strTo, QStringLiteral("ann@x"));
    QCOMPARE(sent.m_nState, 0);
    QCOMPARE(sent.MessageId(), QStringLiteral("070120261200005"));
    QCOMPARE(sent.m_time, host.Now());
}

void TestComposer::recipientThatLeftTheListEndsTheComposer()
{
    RecordingComposerHost host;
    host.m_gone = QStringList{QStringLiteral("bob@x")};
    CComposer composer(host, host, Contacts(), false);
    composer.AddRecipient(QStringLiteral("ann@x"), QStringLiteral("Ann"));
    composer.AddRecipient(QStringLiteral("bob@x"), QStringLiteral("Bob"));
    host.m_sent.clear();
    // One vanished contact stops the whole message: Ann is still a contact, yet she gets nothing
    // and no pending mark. The preference has already gone out by then.
    QCOMPARE(composer.Ok(QStringLiteral("hi")), CComposer::OkResult::Closed);
    QCOMPARE(host.m_sent, QStringList{"NEWLONGPREFS SERVER SendIfOffline 0"});
    QVERIFY(host.m_pending.isEmpty());
}

void TestComposer::everyoneDeclinedSendsNothing()
{
    RecordingComposerHost host;
    host.m_offline = QStringList{QStringLiteral("ann@x")};
    CComposer composer(host, host, Contacts(), false);
    composer.AddRecipient(QStringLiteral("ann@x"), QStringLiteral("Ann"));
    host.m_sent.clear();
    // Sent here means that the composer is finished, not that a message left: with the sole
    // recipient declined, no SENDTOMANY follows the preference.
    QCOMPARE(composer.Ok(QStringLiteral("hi")), CComposer::OkResult::Sent);
    QCOMPARE(host.m_questions.size(), 1);
    QCOMPARE(host.m_sent, QStringList{"NEWLONGPREFS SERVER SendIfOffline 0"});
}

// Runs the tests with a QCoreApplication and no GUI, which is enough because the host stands in
// for the window. A test that creates widgets would need another main macro.
QTEST_GUILESS_MAIN(TestComposer)
void TestComposer::notConnectedKeepsTheMessage()
{
    RecordingComposerHost host;
    host.m_bConnected = false;
    // Bob is offline at the same time as the user is disconnected, so the test also fixes the
    // order: the connection is checked before any question about a contact.
    host.m_offline = QStringList{QStringLiteral("bob@x")};
    CComposer composer(host, host, Contacts(), false);
    composer.AddRecipient(QStringLiteral("bob@x"), QStringLiteral("Bob"));
    host.m_sent.clear();
    // Nobody is asked whether the contact may get an offline message: the user is the one
    // who is not connected. Nothing is sent, not even the preference.
    QCOMPARE(composer.Ok(QStringLiteral("hello")), CComposer::OkResult::StayOpen);
    QCOMPARE(host.m_warnings,
             QStringList{QStringLiteral("Message Alert: ") + MessagingText::NotConnected()});
    QVERIFY(host.m_questions.isEmpty());
    QVERIFY(host.m_sent.isEmpty());
    // Still -1, unlike after a blank message or an empty recipient list, where the preference is
    // stored first.
    QCOMPARE(host.m_nStored, -1);

    // Connected again, the same composer sends as usual.
    host.m_bConnected = true;
    // With a yes the offline contact stays among the recipients, the opposite of the declined
    // cases above. The recipient chosen before the failed attempt is still there and need not be
    // added again.
    host.m_bAnswer = true;
    QCOMPARE(composer.Ok(QStringLiteral("hello")), CComposer::OkResult::Sent);
    QCOMPARE(host.m_questions, QStringList{"Bob/bob@x"});
    QCOMPARE(host.m_sent.last(), QStringLiteral("SENDTOMANY SERVER bob@x <body>"));
}

#include "tst_composer.moc"
