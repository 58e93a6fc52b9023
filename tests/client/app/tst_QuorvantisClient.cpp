// The core object composes the client: every area's command words reach that area through the
// one session, each area draws through its part of the one UI interface, and a word no area
// handles is dropped.

#include "RecordingClientUi.h"

#include "app/QuorvantisClient.h"

#include <QTest>

namespace {

std::unique_ptr<Packet> FromBob(const QString& command, const QStringList& texts)
{
    auto p = std::make_unique<Packet>();
    p->AddHeader(QStringLiteral("ann@example.com"), command, QStringLiteral("bob@example.com"));
    for (const QString& text : texts)
        p->AddStringParam(text);
    return p;
}

struct Client
{
    Client()
    {
        core.Contacts().AddGroup(QStringLiteral("Friends"), true);
        core.Contacts().AddContact(QStringLiteral("Friends"), QStringLiteral("bob@example.com"),
                                   QStringLiteral("Bob"));
    }

    QTemporaryDir dir;
    CSettingsStore settings{dir.filePath(QStringLiteral("quorvantis.ini"))};
    MemorySecretStore secrets;
    CRememberedPassword password{secrets};
    RecordingSoundPlayer sounds;
    RecordingBrowser browser;
    FakeIdleSampler sampler;
    FakeClock clock;
    RecordingClientUi ui;
    CQuorvantisClient core{
        ClientServices{settings, password, sounds, browser, sampler, clock}, ui,
        SessionHarness::ManualTimings()};
};

} // namespace

class TestQuorvantisClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Packet::SetVersion(QStringLiteral("3.00")); }

    void eachAreaHearsItsOwnWords()
    {
        Client c;
        // Messaging: a message while "Popup Messages" is on opens a window.
        c.core.Session().SetPref(LongPref::PopupMessages, 1);
        c.core.Session().Dispatch(
            FromBob(QStringLiteral("message"), {QStringLiteral("id1"), QString(),
                                                 QStringLiteral("hello"), QString()}));
        QCOMPARE(c.ui.m_messaging.m_listWindows.size(), 1);
        QCOMPARE(c.ui.m_messaging.m_listWindows.first().m_strSenderDisplay,
                 QStringLiteral("Bob (bob@example.com)"));
        QCOMPARE(c.ui.m_messaging.m_listWindows.first().m_body.m_strText, QStringLiteral("hello"));
        // The nickname update: the contact is renamed.
        c.core.Session().Dispatch(FromBob(
            QStringLiteral("CHANGENICKNAME"), {QStringLiteral("bob@example.com"),
                                               QStringLiteral("Robert")}));
        QCOMPARE(c.core.Contacts().FindContact(QStringLiteral("bob@example.com"), {})->m_strNickname,
                 QStringLiteral("Robert"));
        // The contact list editor: a group Bob sends is offered once the packet is done.
        c.ui.m_editor.m_listAnswers = {false};
        c.core.Session().Dispatch(FromBob(QStringLiteral("SENDGROUP"), {QStringLiteral("Pals")}));
        QTRY_COMPARE(c.ui.m_editor.m_listAsked.size(), 1);
        QVERIFY2(c.ui.m_editor.m_listAsked.first().startsWith(QStringLiteral("Robert (bob@")),
                 qPrintable(c.ui.m_editor.m_listAsked.first()));
        // File transfers: an offer is asked about (once the packet is done) through the
        // transfers' screen, with the offer's sound.
        c.ui.m_transfers.m_listAnswers = {false};
        auto offer = FromBob(QStringLiteral("REQUESTFILETRANSFER"), {});
        offer->AddLongParam(1);
        offer->AddStringParam(QStringLiteral("key"));
        offer->AddStringParam(QStringLiteral("/b/f.txt"));
        offer->AddStringParam(QStringLiteral("f.txt"));
        offer->AddLongParam(3);
        c.core.Session().Dispatch(std::move(offer));
        QTRY_COMPARE(c.ui.m_transfers.m_listQuestions.size(), 1);
        QVERIFY(c.ui.m_transfers.m_listQuestions.first().startsWith(
            QStringLiteral("Robert (bob@example.com) is sending you a file")));
        QCOMPARE(c.sounds.m_listPlayed.size(), 2);
        // The session's own words stay the session's: an error shows its text (once the
        // packet is done, so the box never holds back the packets behind it).
        c.core.Session().Dispatch(FromBob(QStringLiteral("ERROR"), {QStringLiteral("no")}));
        QTRY_COMPARE(c.ui.m_session.m_listMessages, QStringList{QStringLiteral("no")});
        // Conferences: an announcement reaches the open conference's window.
        c.core.Conferences().JoinConference(QStringLiteral("Hall"), QStringLiteral("Hall"),
                                            QString(), true);
        c.core.Session().Dispatch(FromBob(
            QStringLiteral("CHATANNOUNCE"), {QStringLiteral("hall"),
                                             QStringLiteral("bob@example.com"),
                                             QStringLiteral("Bob")}));
        QCOMPARE(c.ui.m_conferences.m_listWindows.size(), std::size_t(1));
        QCOMPARE(c.ui.m_conferences.m_listWindows[0]->conference->People().Count(), 1);
        // A word of an area still to come is dropped.
        c.core.Session().Dispatch(
            FromBob(QStringLiteral("REQUESTFILETRANSFER"), {QStringLiteral("x")}));
        QCOMPARE(c.ui.m_messaging.m_listWindows.size(), 1);
        QCOMPARE(c.ui.m_session.m_listMessages.size(), 1);
    }

    void contactCommandsOpenTheOfferedWindows()
    {
        Client c;
        c.core.Contacts().SetState(2);
        c.core.Contacts().SetContactOnline(QStringLiteral("bob@example.com"), false);
        const ContactEntry* bob = c.core.Contacts().EntriesOf(QStringLiteral("bob@example.com"))[0];
        c.core.ContactCommands().RunRowCommand(ContactRef::Of(*bob), RowCommand::ViewLog);
        c.core.ContactCommands().RunRowCommand(ContactRef::Of(*bob), RowCommand::SendEmail);
        QCOMPARE(c.ui.m_commands.m_listCalls, QStringList{QStringLiteral("log bob@example.com")});
        QCOMPARE(c.browser.m_listOpened, QStringList{QStringLiteral("mailto:bob@example.com")});
    }
};

QTEST_GUILESS_MAIN(TestQuorvantisClient)
#include "tst_QuorvantisClient.moc"
