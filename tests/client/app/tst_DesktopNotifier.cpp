// Desktop notices over a private session bus with a stand-in notification service: what the
// service is asked, replacing and withdrawing, clicks coming back (only for our own notices),
// the tray's message when no service answers; and in the whole client, a held message or a
// contact coming online told, the count in the title, and a click opening the right window.

#include "FakeNotificationService.h"
#include "MainDlgFixture.h"

#include "app/widgets/DesktopNotifier.h"
#include "messaging/widgets/LogDlg.h"
#include "core/SettingsKeys.h"
#include "session/SessionWnd.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

namespace {

class RecordingListener : public INoticeListener
{
public:
    void NoticeClicked(NoticeKind kind) override { m_listClicked.append(kind); }
    QList<NoticeKind> m_listClicked;
};

Notice Held(const QString& text)
{
    return {NoticeKind::HeldMessage, QStringLiteral("Bob (bob@example.com)"), text, true};
}

Notice Offer(const QString& name)
{
    return {NoticeKind::FileOffer, QStringLiteral("Bob (bob@example.com)"), name, false};
}

// A private bus, the service's connection and the client's, and the client's notifier.
struct Desk
{
    explicit Desk(bool withService = true,
                  const QStringList& capabilities = {QStringLiteral("actions"),
                                                     QStringLiteral("body")})
    {
        static int n = 0;
        ++n;
        serviceBus = bus.Connect(QStringLiteral("service%1").arg(n));
        clientBus = bus.Connect(QStringLiteral("client%1").arg(n));
        if (withService)
            registered = service.Register(serviceBus, capabilities);
        notifier = std::make_unique<CDesktopNotifier>(clientBus);
        notifier->SetListener(&listener);
    }

    bool WaitForNotify(int count)
    {
        return QTest::qWaitFor([&] { return service.m_listNotify.size() >= count; }, 10000);
    }

    PrivateBus bus;
    QDBusConnection serviceBus{QString()};
    QDBusConnection clientBus{QString()};
    FakeNotificationService service;
    bool registered = false;
    RecordingListener listener;
    std::unique_ptr<CDesktopNotifier> notifier;
};

} // namespace

class TestDesktopNotifier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Packet::SetVersion(QStringLiteral("3.00"));
        QCoreApplication::setApplicationName(QStringLiteral("Quorvantis"));
        QGuiApplication::setDesktopFileName(QStringLiteral("quorvantis"));
    }

    void noticesReachTheServiceAndReplaceTheirKind()
    {
        Desk d;
        QVERIFY(d.bus.IsUp());
        QVERIFY(d.registered);
        d.notifier->Show(Held(QStringLiteral("hello <b>&")));
        QVERIFY(d.WaitForNotify(1));
        const NotifyCall first = d.service.m_listNotify[0];
        QCOMPARE(first.app, QStringLiteral("Quorvantis"));
        QCOMPARE(first.replaces, 0u);
        QCOMPARE(first.icon, QStringLiteral("quorvantis"));
        QCOMPARE(first.summary, QStringLiteral("Bob (bob@example.com)"));
        // This service reads no markup: the text goes as it is.
        QCOMPARE(first.body, QStringLiteral("hello <b>&"));
        QCOMPARE(first.actions.value(0), QStringLiteral("default"));
        QCOMPARE(first.hints.value(QStringLiteral("category")).toString(),
                 QStringLiteral("im.received"));
        QCOMPARE(first.hints.value(QStringLiteral("desktop-entry")).toString(),
                 QStringLiteral("quorvantis"));
        QCOMPARE(first.timeout, -1);

        // A newer held message takes the earlier one's place.
        d.notifier->Show(Held(QStringLiteral("again")));
        QVERIFY(d.WaitForNotify(2));
        QCOMPARE(d.service.m_listNotify[1].replaces, first.id);
        // Offers stand side by side.
        d.notifier->Show(Offer(QStringLiteral("a.pdf")));
        d.notifier->Show(Offer(QStringLiteral("b.pdf")));
        QVERIFY(d.WaitForNotify(4));
        QCOMPARE(d.service.m_listNotify[2].replaces, 0u);
        QCOMPARE(d.service.m_listNotify[3].replaces, 0u);
        QCOMPARE(d.service.m_listNotify[2].hints.value(QStringLiteral("category")).toString(),
                 QStringLiteral("transfer"));
        QCOMPARE(d.service.m_listOpen.size(), 3);

        // Withdrawing one kind closes all of its notices and no other.
        d.notifier->Withdraw(NoticeKind::FileOffer);
        QTRY_COMPARE(d.service.m_listClosed.size(), 2);
        QCOMPARE(d.service.m_listOpen, QList<uint>{first.id});
        QCOMPARE(d.service.m_nCapabilityQueries, 1);
    }

    void quickNoticesOfOneKindStillReplace()
    {
        // The second is asked for before the first one's id is known.
        Desk d;
        d.notifier->Show(Held(QStringLiteral("one")));
        d.notifier->Show(Held(QStringLiteral("two")));
        d.notifier->Show(Held(QStringLiteral("three")));
        QVERIFY(d.WaitForNotify(2));
        QTest::qWait(0);
        QCOMPARE(d.service.m_listOpen.size(), 1);
        QCOMPARE(d.service.m_listNotify.last().body, QStringLiteral("three"));
    }

    void markupIsEscapedWhereTheServiceReadsIt()
    {
        Desk d(true, {QStringLiteral("actions"), QStringLiteral("body"),
                      QStringLiteral("body-markup")});
        d.notifier->Show(Held(QStringLiteral("a <i>b</i> & c")));
        QVERIFY(d.WaitForNotify(1));
        QCOMPARE(d.service.m_listNotify[0].body, QStringLiteral("a &lt;i&gt;b&lt;/i&gt; &amp; c"));
        QCOMPARE(d.service.m_listNotify[0].summary, QStringLiteral("Bob (bob@example.com)"));
    }

    void aWithdrawnNoticeOnItsWayIsClosed()
    {
        Desk d;
        d.notifier->Show(Held(QStringLiteral("soon read")));
        d.notifier->Withdraw(NoticeKind::HeldMessage); // still waiting for the capabilities
        d.notifier->Show(Offer(QStringLiteral("a.pdf")));
        QVERIFY(d.WaitForNotify(1));
        QCOMPARE(d.service.m_listNotify[0].body, QStringLiteral("a.pdf"));
        // Sent, and withdrawn before its id came back.
        d.notifier->Show(Held(QStringLiteral("read at once")));
        d.notifier->Withdraw(NoticeKind::HeldMessage);
        QVERIFY(d.WaitForNotify(2));
        QTRY_COMPARE(d.service.m_listClosed, QList<uint>{d.service.m_listNotify[1].id});
    }

    void onlyClicksOnOurOwnNoticesCount()
    {
        Desk d;
        d.notifier->Show(Offer(QStringLiteral("a.pdf")));
        QVERIFY(d.WaitForNotify(1));
        const uint id = d.service.m_listNotify[0].id;
        // Another program's notice, and an action never offered.
        emit d.service.ActionInvoked(id + 100, QStringLiteral("default"));
        emit d.service.ActionInvoked(id, QStringLiteral("reply"));
        d.service.Click(id);
        QTRY_COMPARE(d.listener.m_listClicked.size(), 1);
        QCOMPARE(d.listener.m_listClicked[0], NoticeKind::FileOffer);
        // Once closed, the id is no longer ours.
        emit d.service.ActionInvoked(id, QStringLiteral("default"));
        d.notifier->Show(Held(QStringLiteral("x"))); // a round trip after the signals
        QVERIFY(d.WaitForNotify(2));
        QCOMPARE(d.listener.m_listClicked.size(), 1);
    }

    void withoutAServiceTheTrayTells()
    {
        Desk d(false);
        QSystemTrayIcon tray;
        d.notifier->SetFallbackTray(&tray);
        QSignalSpy shown(d.notifier.get(), &CDesktopNotifier::trayMessageShown);
        d.notifier->Show(Offer(QStringLiteral("a.pdf")));
        QTRY_COMPARE(shown.size(), 1);
        QCOMPARE(shown[0][1].toString(), QStringLiteral("Bob (bob@example.com)"));
        QCOMPARE(shown[0][2].toString(), QStringLiteral("a.pdf"));
        emit tray.messageClicked();
        QCOMPARE(d.listener.m_listClicked, QList<NoticeKind>{NoticeKind::FileOffer});
        emit tray.messageClicked(); // one message, one click
        QCOMPARE(d.listener.m_listClicked.size(), 1);

        // A service that comes later is used from then on.
        QVERIFY(d.service.Register(d.serviceBus));
        QTRY_VERIFY(d.clientBus.interface()->isServiceRegistered(
            QLatin1String(CDesktopNotifier::kService)));
        QCoreApplication::processEvents(); // the owner change, which came before that answer
        d.notifier->Show(Held(QStringLiteral("now")));
        QVERIFY(d.WaitForNotify(1));
        QCOMPARE(shown.size(), 1);
    }

    void withoutABusTheTrayTells()
    {
        CDesktopNotifier notifier(QDBusConnection(QStringLiteral("no such bus")));
        QSystemTrayIcon tray;
        notifier.SetFallbackTray(&tray);
        QSignalSpy shown(&notifier, &CDesktopNotifier::trayMessageShown);
        notifier.Show(Held(QStringLiteral("hi")));
        QCOMPARE(shown.size(), 1);
        // And without a tray either, nothing breaks.
        notifier.SetFallbackTray(nullptr);
        notifier.Show(Held(QStringLiteral("hi")));
        QCOMPARE(shown.size(), 1);
    }

    void theWholeClientTellsAndAClickOpensTheRightWindow()
    {
        Desk d;
        MainDlgHarness h;
        h.m_pNotifier = d.notifier.get();
        CMainDlg& main = h.Make();
        d.notifier->SetFallbackTray(main.Tray());
        main.Contacts().AddGroup(QStringLiteral("Friends"), true);
        main.Contacts().AddContact(QStringLiteral("Friends"), QStringLiteral("bob@example.com"),
                                   QStringLiteral("Bob"));
        main.Session().SetPref(LongPref::PopupMessages, 0);
        main.show();
        const auto from = [&](const QString& command, const QStringList& texts) {
            auto p = std::make_unique<Packet>();
            p->AddHeader(QStringLiteral("ann@example.com"), command,
                         QStringLiteral("bob@example.com"));
            for (const QString& text : texts)
                p->AddStringParam(text);
            main.Session().Dispatch(std::move(p));
        };

        from(QStringLiteral("MESSAGE"),
             {QStringLiteral("m1"), QString(), QStringLiteral("lunch?\r\nat noon"), QString()});
        QVERIFY(d.WaitForNotify(1));
        QCOMPARE(d.service.m_listNotify[0].summary, QStringLiteral("Bob (bob@example.com)"));
        QCOMPARE(d.service.m_listNotify[0].body, QStringLiteral("lunch?"));
        QCOMPARE(main.windowTitle(), QStringLiteral("(1) Quorvantis"));
        QVERIFY(main.TrayToolTip().endsWith(QStringLiteral("\n1 unread message")));

        // The click opens the held messages, as the blinking tray icon's does.
        d.service.Click(d.service.m_listNotify[0].id);
        CLogDlg* log = nullptr;
        QTRY_VERIFY((log = [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* l = qobject_cast<CLogDlg*>(w); l && l->isVisible())
                    return l;
            return static_cast<CLogDlg*>(nullptr);
        }()));
        QCOMPARE(log->windowTitle(), QStringLiteral("New Messages"));
        QCOMPARE(main.windowTitle(), QStringLiteral("Quorvantis"));
        QVERIFY(!main.TrayToolTip().contains(QStringLiteral("unread")));
        QVERIFY(!main.Attention().IsBlinking());
        delete log;

        // A contact coming online, once asked for; its click brings the hidden window back.
        h.Settings().Set(SettingKey::NotifyContactOnline, 1);
        main.OnCommand(CMainDlg::kCmdHideWindow);
        QVERIFY(!main.IsMeantVisible());
        from(QStringLiteral("LOGIN"), {});
        QVERIFY(d.WaitForNotify(2));
        QCOMPARE(d.service.m_listNotify[1].body, QStringLiteral("is online"));
        d.service.Click(d.service.m_listNotify[1].id);
        QTRY_VERIFY(main.IsMeantVisible());
        QVERIFY(main.isVisible());
    }
};

QTEST_MAIN(TestDesktopNotifier)
#include "tst_DesktopNotifier.moc"
