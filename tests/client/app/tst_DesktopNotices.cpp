// The notices core decides on: which events are told and with what texts, each kind behind its
// own switch, notices withdrawn once what they told of is dealt with, clicks handed on, the
// unread count, and what a click on a notice does to the tray's waiting lists.

#include "RecordingClientUi.h"

#include "app/DesktopNotices.h"
#include "app/QuorvantisClient.h"
#include "core/SettingsKeys.h"
#include "shell/TrayAttention.h"

#include <QSignalSpy>
#include <QTest>

namespace {

class RecordingNotifier : public INotifier
{
public:
    void Show(const Notice& notice) override { m_listShown.append(notice); }
    void Withdraw(NoticeKind kind) override { m_listWithdrawn.append(kind); }
    void SetListener(INoticeListener* listener) override { m_pListener = listener; }

    QList<Notice> m_listShown;
    QList<NoticeKind> m_listWithdrawn;
    // Starts null, so a non-null value proves that a notices object registered itself, and null
    // after its end proves that it signed off.
    INoticeListener* m_pListener = nullptr;
};

const QString kBob = QStringLiteral("bob@example.com");
const QString kBobShown = QStringLiteral("Bob (bob@example.com)");

// The core is built from the members above it and so stands last: members are constructed in the
// order of declaration and destroyed in reverse, which keeps the services and the ui alive for the
// core's whole life.
struct Client
{
    Client()
    {
        core.Contacts().AddGroup(QStringLiteral("Friends"), true);
        core.Contacts().AddContact(QStringLiteral("Friends"), kBob, QStringLiteral("Bob"));
        core.Session().SetPref(LongPref::PopupMessages, 0); // messages are held
    }

    // Builds a packet addressed to ann, with the texts as string parameters in the order given,
    // and hands it over to the session. Callers check the outcome on the next line, so they rely
    // on the packet being handled before this returns.
    void From(const QString& from, const QString& command, const QStringList& texts = {})
    {
        auto p = std::make_unique<Packet>();
        p->AddHeader(QStringLiteral("ann@example.com"), command, from);
        for (const QString& text : texts)
            p->AddStringParam(text);
        core.Session().Dispatch(std::move(p));
    }
    // A MESSAGE carries four strings, with the id first and the text third; the second and fourth
    // are left empty here but keep their places.
    void Message(const QString& from, const QString& id, const QString& text)
    {
        From(from, QStringLiteral("MESSAGE"), {id, QString(), text, QString()});
    }

    QTemporaryDir dir;
    CSettingsStore settings{dir.filePath(QStringLiteral("quorvantis.ini"))};
    MemorySecretStore secrets;
    CRememberedPassword password{secrets};
    RecordingSoundPlayer sounds;
    RecordingBrowser browser;
    FakeIdleSampler sampler;
    FakeClock clock;
    RecordingNotifier notifier;
    RecordingClientUi ui;
    CQuorvantisClient core{
        ClientServices{settings, password, sounds, browser, sampler, clock, &notifier}, ui,
        SessionHarness::ManualTimings()};
};

// A failed QCOMPARE returns from this helper only: the test is marked as failed, but its remaining
// lines still run.
void CompareNotice(const Notice& notice, NoticeKind kind, const QString& title,
                   const QString& text, bool replaces)
{
    QCOMPARE(int(notice.kind), int(kind));
    QCOMPARE(notice.title, title);
    QCOMPARE(notice.text, text);
    QCOMPARE(notice.replacesEarlier, replaces);
}

} // namespace

class TestDesktopNotices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The version is set through a static call, so it is done once, before any test builds a
    // packet.
    void initTestCase() { Packet::SetVersion(QStringLiteral("3.00")); }

    void firstLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        const int max = CDesktopNotices::kMaxTextLength;
        const QString ellipsis(QChar(0x2026));
        QTest::newRow("one line") << "hello" << "hello";
        // Shows two rules at once: leading blank lines are skipped, and the line found is trimmed
        // with its inner runs of spaces reduced to one.
        QTest::newRow("blank lines before") << "\r\n\r\n  first   line \r\nsecond" << "first line";
        QTest::newRow("lf only") << "a\nb" << "a";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blank only") << " \r\n\t\n" << "";
        // Exactly max characters pass unchanged, so the limit itself is still allowed.
        QTest::newRow("at the limit") << QString(max, QLatin1Char('x')) << QString(max, 'x');
        // The ellipsis counts towards the limit: max + 40 characters become max - 1 plus the
        // ellipsis, max in all.
        QTest::newRow("over the limit")
            << QString(max + 40, QLatin1Char('x')) << QString(max - 1, 'x') + ellipsis;
        // A character outside the basic plane at the cut is dropped whole, never halved.
        QTest::newRow("pair at the cut")
            << QString(max - 2, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80") +
                   QStringLiteral("bbbb")
            << QString(max - 2, 'a') + ellipsis;
    }
    void firstLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(NoticeTexts::FirstLine(text), line);
    }

    void unreadCountInTitleAndToolTip()
    {
        const QString title = QStringLiteral("Quorvantis");
        const QString tip = QStringLiteral("Quorvantis - ann@example.com");
        // A count of zero returns the text untouched, so no "(0)" and no extra line appear once
        // all is read.
        QCOMPARE(NoticeTexts::UnreadTitle(title, 0), title);
        QCOMPARE(NoticeTexts::UnreadTitle(title, 2), QStringLiteral("(2) Quorvantis"));
        QCOMPARE(NoticeTexts::UnreadToolTip(tip, 0), tip);
        QCOMPARE(NoticeTexts::UnreadToolTip(tip, 1), tip + QStringLiteral("\n1 unread message"));
        QCOMPARE(NoticeTexts::UnreadToolTip(tip, 12), tip + QStringLiteral("\n12 unread messages"));
    }

    void heldMessagesAreToldUntilOpened()
    {
        Client c;
        QSignalSpy unread(&c.core.Notices(), &CDesktopNotices::unreadCountChanged);
        c.Message(kBob, QStringLiteral("m1"), QStringLiteral("hello\r\nsecond line"));
        // This check also guards the index below, because a failed QCOMPARE leaves the test at
        // once.
        QCOMPARE(c.notifier.m_listShown.size(), 1);
        CompareNotice(c.notifier.m_listShown[0], NoticeKind::HeldMessage, kBobShown,
                      QStringLiteral("hello"), true);
        // Someone not on the list is shown by address.
        c.Message(QStringLiteral("carl@x.org"), QStringLiteral("m2"), QStringLiteral("hi"));
        CompareNotice(c.notifier.m_listShown[1], NoticeKind::HeldMessage,
                      QStringLiteral("carl@x.org"), QStringLiteral("hi"), true);
        // The same message again is not held twice, so not told twice.
        c.Message(kBob, QStringLiteral("m1"), QStringLiteral("hello\r\nsecond line"));
        QCOMPARE(c.notifier.m_listShown.size(), 2);
        QCOMPARE(c.core.Notices().UnreadCount(), 2);

        // Bob's own messages opened: one still waits, the notice stays.
        c.core.Messaging().ShowHeldMessagesOf(kBob);
        QCOMPARE(c.core.Notices().UnreadCount(), 1);
        QVERIFY(c.notifier.m_listWithdrawn.isEmpty());
        c.core.Messaging().ShowHeldMessages();
        QCOMPARE(c.core.Notices().UnreadCount(), 0);
        QCOMPARE(c.notifier.m_listWithdrawn, QList<NoticeKind>{NoticeKind::HeldMessage});
        // The count went 1, 2, 1, 0: Bob's message, Carl's, Bob's opened, then all opened. The
        // repeated message changed nothing and so sent no signal.
        QCOMPARE(unread.size(), 4);
        QCOMPARE(unread.last().first().toInt(), 0);
    }

    void aMessageInItsWindowIsNotTold()
    {
        Client c;
        // Overrides the 0 set by the Client constructor, so the message opens a window instead of
        // being held.
        c.core.Session().SetPref(LongPref::PopupMessages, 1);
        c.Message(kBob, QStringLiteral("m1"), QStringLiteral("hello"));
        // Proves that the message did arrive; without this, the empty list below would also pass
        // for a lost packet.
        QCOMPARE(c.ui.m_messaging.m_listWindows.size(), 1);
        QVERIFY(c.notifier.m_listShown.isEmpty());
        QCOMPARE(c.core.Notices().UnreadCount(), 0);
    }

    void eachKindHasItsSwitch()
    {
        Client c;
        // A contact coming online is not told until the user asks for it.
        c.From(kBob, QStringLiteral("LOGIN"));
        QVERIFY(c.notifier.m_listShown.isEmpty());
        // Bob has to go offline first, so that the next LOGIN is a fresh arrival.
        c.From(kBob, QStringLiteral("LOGOFF"));
        // The setting is written after the core was built and works on the very next event, so the
        // switch has to be looked up as events come in, not once at the start.
        c.settings.Set(SettingKey::NotifyContactOnline, 1);
        c.From(kBob, QStringLiteral("LOGIN"));
        QCOMPARE(c.notifier.m_listShown.size(), 1);
        CompareNotice(c.notifier.m_listShown[0], NoticeKind::ContactOnline, kBobShown,
                      QStringLiteral("is online"), true);

        // Called directly, without a packet, so only the switch, the texts and the replace flag
        // are tested here.
        c.core.Notices().Invitation(kBob, QStringLiteral("Planning"));
        c.core.Notices().FileOffer(QStringLiteral("carl@x.org"), QStringLiteral("plan.pdf"));
        QCOMPARE(c.notifier.m_listShown.size(), 3);
        // Each invitation and offer waits for its own answer, so none replaces another.
        CompareNotice(c.notifier.m_listShown[1], NoticeKind::Invitation, kBobShown,
                      QStringLiteral("invites you to the conference \"Planning\""), false);
        CompareNotice(c.notifier.m_listShown[2], NoticeKind::FileOffer,
                      QStringLiteral("carl@x.org"),
                      QStringLiteral("offers you the file \"plan.pdf\""), false);
        c.core.Notices().InvitationsAnswered();
        c.core.Notices().FileOffersAnswered();
        // The outer parentheses are needed: the preprocessor does not group by braces and would
        // take the comma in the list for one between macro arguments.
        QCOMPARE(c.notifier.m_listWithdrawn,
                 (QList<NoticeKind>{NoticeKind::Invitation, NoticeKind::FileOffer}));

        // Every switch off: nothing is told, but the unread count still counts.
        c.settings.Set(SettingKey::NotifyMessage, 0);
        c.settings.Set(SettingKey::NotifyInvitation, 0);
        c.settings.Set(SettingKey::NotifyFileOffer, 0);
        c.settings.Set(SettingKey::NotifyContactOnline, 0);
        c.Message(kBob, QStringLiteral("m1"), QStringLiteral("hello"));
        c.From(kBob, QStringLiteral("LOGOFF"));
        c.From(kBob, QStringLiteral("LOGIN"));
        c.core.Notices().Invitation(kBob, QStringLiteral("Planning"));
        c.core.Notices().FileOffer(kBob, QStringLiteral("plan.pdf"));
        // Still the three from before: the message, the new arrival, the invitation and the offer
        // each added none.
        QCOMPARE(c.notifier.m_listShown.size(), 3);
        QCOMPARE(c.core.Notices().UnreadCount(), 1);
    }

    void aConferenceInvitationIsToldUntilAnswered()
    {
        Client c;
        // The first string names the conference. It is the name quoted in the notice, and the
        // cancelling packet below repeats it.
        c.From(kBob, QStringLiteral("CHATINVITE"),
               {QStringLiteral("Planning"), QStringLiteral("Bob"), QStringLiteral("weekly"),
                QString()});
        QCOMPARE(c.notifier.m_listShown.size(), 1);
        CompareNotice(c.notifier.m_listShown[0], NoticeKind::Invitation, kBobShown,
                      QStringLiteral("invites you to the conference \"Planning\""), false);
        // The inviter takes it back: nothing waits any more.
        c.From(kBob, QStringLiteral("CHATCANCELINVITE"), {QStringLiteral("Planning")});
        QCOMPARE(c.notifier.m_listWithdrawn, QList<NoticeKind>{NoticeKind::Invitation});
    }

    void aFileOfferIsToldUntilAnswered()
    {
        Client c;
        c.ui.m_transfers.m_listAnswers = {false};
        auto offer = std::make_unique<Packet>();
        offer->AddHeader(QStringLiteral("ann@example.com"), QStringLiteral("REQUESTFILETRANSFER"),
                         kBob);
        // The parameters are read by position, and long ones stand at both ends, which From()
        // cannot add. The notice quotes the bare name, not the path before it.
        offer->AddLongParam(1);
        offer->AddStringParam(QStringLiteral("key"));
        offer->AddStringParam(QStringLiteral("/b/plan.pdf"));
        offer->AddStringParam(QStringLiteral("plan.pdf"));
        offer->AddLongParam(10);
        c.core.Session().Dispatch(std::move(offer));
        // The question comes once the packet is done; answered, the notice goes.
        QTRY_COMPARE(c.notifier.m_listWithdrawn, QList<NoticeKind>{NoticeKind::FileOffer});
        QCOMPARE(c.ui.m_transfers.m_listQuestions.size(), 1);
        QCOMPARE(c.notifier.m_listShown.size(), 1);
        CompareNotice(c.notifier.m_listShown[0], NoticeKind::FileOffer, kBobShown,
                      QStringLiteral("offers you the file \"plan.pdf\""), false);
    }

    void aClickIsHandedOnWithItsKind()
    {
        Client c;
        // The core registers its notices as listener while it is being built; the check also stops
        // the test before a null pointer is used below.
        QVERIFY(c.notifier.m_pListener);
        QSignalSpy activated(&c.core.Notices(), &CDesktopNotices::activated);
        c.notifier.m_pListener->NoticeClicked(NoticeKind::FileOffer);
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated[0][0].value<NoticeKind>(), NoticeKind::FileOffer);
    }

    void theListenerGoesWithTheNotices()
    {
        // Separate from the client's own notifier, and declared outside the inner block so that it
        // outlives the notices and can be looked at afterwards.
        RecordingNotifier notifier;
        Client c;
        {
            CDesktopNotices notices({&notifier, c.settings, c.core.Messaging(),
                                     c.core.Session().Events()});
            QVERIFY(notifier.m_pListener);
        }
        QCOMPARE(notifier.m_pListener, nullptr);
    }

    void aNoticeClickEmptiesOnlyItsOwnKind()
    {
        CTrayAttention tray;
        tray.NoteHeldMessage(kBob);
        tray.NoteInvitation(QStringLiteral("inv"));
        tray.NoteFileOffer(QStringLiteral("file"));
        // Held messages open; nothing else is touched.
        QCOMPARE(tray.NoticeClick(NoticeKind::HeldMessage), TrayClick::OpenHeldMessages);
        QCOMPARE(tray.PendingInvitations().size(), 1);
        // The sender stays listed after the click, which only tells the caller to open the
        // messages; ClearHeldMessage() takes the sender off.
        QCOMPARE(tray.HeldSenders().size(), 1);
        // A contact coming online has no waiting list, so its click shows the window and empties
        // nothing.
        QCOMPARE(tray.NoticeClick(NoticeKind::ContactOnline), TrayClick::ShowWindow);
        QCOMPARE(tray.PendingFileOffers().size(), 1);
        // The invitation click shows the window and empties the invitations, though a file
        // offer is more urgent for the icon's own click.
        QCOMPARE(tray.NoticeClick(NoticeKind::Invitation), TrayClick::ShowWindow);
        QVERIFY(tray.PendingInvitations().isEmpty());
        QCOMPARE(tray.PendingFileOffers().size(), 1);
        QCOMPARE(tray.NoticeClick(NoticeKind::FileOffer), TrayClick::ShowWindow);
        QVERIFY(tray.PendingFileOffers().isEmpty());
        QVERIFY(tray.IsBlinking()); // the held message still waits
        tray.ClearHeldMessage(kBob);
        // Blinking ends only now that all three lists are empty.
        QVERIFY(!tray.IsBlinking());
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDesktopNotices)
#include "tst_DesktopNotices.moc"
