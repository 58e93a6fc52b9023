// What the preferences sheet's confirm sends, over the wire to a server that answers every edit:
// the packets some pages send at once, then the sheet's batch, one per NEXTPREF, ending with
// REQUESTLOGGEDON; nothing for pages never shown, nothing at all for Cancel.

#include "PrefsWire.h"

#include "prefs/widgets/BlockPage.h"
#include "prefs/widgets/IncomingPage.h"
#include "prefs/widgets/MessagePage.h"
#include "prefs/widgets/MiscPage.h"
#include "prefs/widgets/ProxyPage.h"
#include "prefs/widgets/UserPage.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

using PrefsRules::PrefPage;

namespace {

// The "General" page is the first, so it is shown at every opening and always sends its two.
const QString kGeneralLongs =
    QStringLiteral("NEWLONGPREFS SERVER MainWnd Font Size 10 AlwaysOnTop 0 Idle Timeout 5");
// Each confirmed run below expects this pair first in the batch, even when no other page is
// visited.
const QString kGeneralStrings = QStringLiteral("NEWSTRINGPREFS SERVER MainWnd Font Arial");
const QString kRequestLoggedOn = QStringLiteral("REQUESTLOGGEDON SERVER bob@example.com");

} // namespace

// Each test signs on over its own PrefsWire, then calls RunSheet with the pages to show and a
// lambda that edits them while the sheet is open. A third argument of false cancels the sheet;
// without it the sheet is confirmed. Where a whole list is compared, a packet too many, one
// missing or two swapped all fail.
class TestPrefsWire : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The version is static on Packet, so one call before the first test covers the packets of the
    // tests that follow.
    void initTestCase() { Packet::SetVersion(QStringLiteral("3.00")); }

    void pagesNeverShownSendNothing()
    {
        PrefsWire w;
        QVERIFY(w.SignOn());
        w.RunSheet({});
        QCOMPARE(w.LogThroughRequestLoggedOn(),
                 (QStringList{kGeneralLongs, kGeneralStrings, kRequestLoggedOn}));
        // One dialog run and one close: the sheet waits once for the whole batch, not once per
        // packet.
        QCOMPARE(w.h.m_ui.m_nWaitDialogsRun, 1);
        QCOMPARE(w.h.m_ui.m_nWaitDialogsClosed, 1);
    }

    void cancelSendsNothingAndShowsNoWait()
    {
        PrefsWire w;
        QVERIFY(w.SignOn());
        // Both pages send packets ahead of the batch when the sheet is confirmed, so they show
        // that Cancel holds back those as well. The address must also stay out of the contact
        // list, and the checked box must not reach the session's preferences.
        w.RunSheet({PrefPage::BlockList, PrefPage::Misc}, [](CPrefSheet& sheet) {
            auto* block = sheet.PageAs<CBlockPage>(PrefPage::BlockList);
            block->EmailEdit()->setText(QStringLiteral("mal@example.com"));
            block->OnAdd();
            sheet.PageAs<CMiscPage>(PrefPage::Misc)->ShowIpBox()->setChecked(true);
        }, false);
        QCOMPARE(w.h.m_ui.m_nWaitDialogsRun, 0);
        QVERIFY(!w.h.m_contacts.IsBlocked(QStringLiteral("mal@example.com")));
        QCOMPARE(w.h.Session().GetPref(LongPref::ShowIp), 0);
        // The server hears of nothing: a PING's answer would come after anything sent before.
        w.h.Session().PostCommand(QStringLiteral("SERVER"), QStringLiteral("PING"));
        QVERIFY(w.server.WaitForCommand(QStringLiteral("PING"), w.m_nSeen));
        QCOMPARE(w.m_listLog, QStringList());
    }

    void personalSendsMinusOneAndTenNoChanges()
    {
        PrefsWire w;
        QVERIFY(w.SignOn());
        w.RunSheet({PrefPage::Personal}, [](CPrefSheet& sheet) {
            auto* page = sheet.PageAs<CMessagePage>(PrefPage::Personal);
            // The box opens with the stored text, so the text set next is a real change from a
            // known start.
            QCOMPARE(page->AwayMessageEdit()->toPlainText(), QStringLiteral("gone fishing"));
            page->AwayMessageEdit()->setPlainText(QStringLiteral("at lunch"));
        });
        const QString nc = QStringLiteral("<no change>");
        // NEWUSERINFO has fourteen slots after SERVER. The edited text is the third, and the
        // untouched "hello" goes along as the fourth. The eighth is the number -1 and the ninth an
        // empty text; the other ten say no change. Joined with spaces, the empty slot leaves two
        // spaces in a row after -1.
        QCOMPARE(w.LogThroughRequestLoggedOn(),
                 (QStringList{kGeneralLongs, kGeneralStrings,
                              QStringList{QStringLiteral("NEWUSERINFO SERVER"), nc, nc,
                                          QStringLiteral("at lunch"), QStringLiteral("hello"), nc,
                                          nc, nc, QStringLiteral("-1"), QString(), nc, nc, nc, nc,
                                          nc}
                                  .join(u' '),
                              kRequestLoggedOn}));
        // The session's copy is what AWAY sends from now on.
        QCOMPARE(w.h.Session().OwnAwayMessage(), QStringLiteral("at lunch"));
    }

    void userPageUpdatesTheOwnNickname()
    {
        PrefsWire w;
        QVERIFY(w.SignOn());
        w.RunSheet({PrefPage::User}, [](CPrefSheet& sheet) {
            auto* page = sheet.PageAs<CUserPage>(PrefPage::User);
            QVERIFY(page->EmailEdit()->isReadOnly());
            QCOMPARE(page->NicknameEdit()->text(), QStringLiteral("Annie"));
            page->NicknameEdit()->setText(QStringLiteral("Ann B."));
        });
        const QStringList log = w.LogThroughRequestLoggedOn();
        // The General pair is at 0 and 1, the profile edit at 2 and REQUESTLOGGEDON at 3. Checking
        // the size first keeps at(2) in range.
        QCOMPARE(log.size(), 4);
        // The third and fourth slots, which the Personal page fills, say no change here, so the
        // away text checked below stays as it was.
        QVERIFY2(log.at(2).startsWith(QStringLiteral(
                     "NEWUSERINFO SERVER ann@example.com Ann B. <no change> <no change> ")),
                 qPrintable(log.at(2)));
        QCOMPARE(w.h.Session().OwnNickname(), QStringLiteral("Ann B."));
        QCOMPARE(w.h.Session().OwnAwayMessage(), QStringLiteral("gone fishing"));

        // Left empty, the nickname stays what it was, here as on the server.
        w.m_listLog.clear();
        // With the log emptied, the count starts from zero again. The page still sends its packet
        // for an empty nickname, which makes four.
        w.RunSheet({PrefPage::User}, [](CPrefSheet& sheet) {
            sheet.PageAs<CUserPage>(PrefPage::User)->NicknameEdit()->clear();
        });
        QCOMPARE(w.LogThroughRequestLoggedOn().size(), 4);
        QCOMPARE(w.h.Session().OwnNickname(), QStringLiteral("Ann B."));
    }

    void popupMessagesGoesAtOnceAndAgainInTheBatch()
    {
        PrefsWire w;
        QVERIFY(w.SignOn());
        w.RunSheet({PrefPage::Incoming}, [](CPrefSheet& sheet) {
            sheet.PageAs<CIncomingPage>(PrefPage::Incoming)->PopupBox()->setChecked(false);
        });
        // The early packet comes before the General pair that opens the batch. The page's own turn
        // then repeats the value 0 among its other numbers, and its font follows in a separate
        // packet.
        QCOMPARE(w.LogThroughRequestLoggedOn(),
                 (QStringList{QStringLiteral("NEWLONGPREFS SERVER Popup Messages 0"), kGeneralLongs,
                              kGeneralStrings,
                              QStringLiteral("NEWLONGPREFS SERVER Popup Messages 0 Close On Reply 1 "
                                             "New Message Location 1 Message Font Size 12 "
                                             "Message Width 400"),
                              QStringLiteral("NEWSTRINGPREFS SERVER Message Font Arial"),
                              kRequestLoggedOn}));
        QVERIFY(!w.h.m_ui.m_bPopupChecked); // the menu's check follows
        // The server answers the early packet too, yet the wait closes once, so that answer must
        // not end it a second time.
        QCOMPARE(w.h.m_ui.m_nWaitDialogsClosed, 1);
    }

    void miscSendsItsFiveAtOnceThenOnePacketInTheBatch()
    {
        PrefsWire w;
        QVERIFY(w.SignOn());
        w.RunSheet({PrefPage::Misc}, [](CPrefSheet& sheet) {
            auto* page = sheet.PageAs<CMiscPage>(PrefPage::Misc);
            page->ShowIpBox()->setChecked(true);
            page->AskBeforeExitBox()->setChecked(false);
        });
        // The first five packets go out whether a setting was touched or not: Always Accept Chat
        // and Ask To Save Conf are sent with unchanged values. Two settings have a command word of
        // their own, the other three use NEWLONGPREFS.
        QCOMPARE(w.LogThroughRequestLoggedOn(),
                 (QStringList{QStringLiteral("SHOWINWHOSONLINE SERVER 1"),
                              QStringLiteral("SHOWIP SERVER 1"),
                              QStringLiteral("NEWLONGPREFS SERVER Always Accept Chat 0"),
                              QStringLiteral("NEWLONGPREFS SERVER Ask To Save Conf 1"),
                              QStringLiteral("NEWLONGPREFS SERVER Ask Before Exit 0"),
                              kGeneralLongs, kGeneralStrings,
                              QStringLiteral("NEWLONGPREFS SERVER Show In Who Online 1 Show IP 1 "
                                             "Always Accept Chat 0 Ask To Save Conf 1 "
                                             "Ask Before Exit 0"),
                              kRequestLoggedOn}));
        QCOMPARE(w.h.m_ui.m_nWaitDialogsClosed, 1);
    }

    void blockedAddressReachesTheServerTwice()
    {
        PrefsWire w;
        QVERIFY(w.SignOn());
        w.RunSheet({PrefPage::BlockList}, [](CPrefSheet& sheet) {
            auto* page = sheet.PageAs<CBlockPage>(PrefPage::BlockList);
            page->EmailEdit()->setText(QStringLiteral("mal@example.com"));
            page->OnAdd();
        });
        // In the batch, DELETEBLOCKED carries no address and must come before ADDBLOCKED. With the
        // two swapped, the delete would arrive last, after the address had been added again.
        QCOMPARE(w.LogThroughRequestLoggedOn(),
                 (QStringList{QStringLiteral("ADDBLOCKED SERVER mal@example.com"), kGeneralLongs,
                              kGeneralStrings, QStringLiteral("DELETEBLOCKED SERVER"),
                              QStringLiteral("ADDBLOCKED SERVER mal@example.com"),
                              kRequestLoggedOn}));
        QVERIFY(w.h.m_contacts.IsBlocked(QStringLiteral("mal@example.com")));
    }

    void connectionRestartsTheKeepAliveAndTellsTheBanner()
    {
        PrefsWire w;
        QVERIFY(w.SignOn());
        // The keep-alive has to run before the sheet opens, so that the interval compared below
        // belongs to a restart and not to a first start.
        QVERIFY(w.h.Session().KeepAliveIntervalMs() != 0);
        w.RunSheet({PrefPage::Connection}, [](CPrefSheet& sheet) {
            auto* page = sheet.PageAs<CProxyPage>(PrefPage::Connection);
            // click() emits clicked as a user's press does; setChecked() would emit only toggled.
            page->UseProxyBox()->click();
            page->ProxyEdit()->setText(QStringLiteral("proxy.lan"));
            page->ProxyPortEdit()->setText(QStringLiteral("3128"));
            page->ProxyTimeoutEdit()->setText(QStringLiteral("45"));
        });
        QCOMPARE(w.LogThroughRequestLoggedOn(),
                 (QStringList{kGeneralLongs, kGeneralStrings, kRequestLoggedOn}));
        QCOMPARE(w.h.m_pSettings->Get(SettingKey::ProxyTimeout), 45);
        // The timeout counts keep-alive units, so 45 typed in the page gives 45 times
        // keepAliveUnitMs, which ManualTimings leaves at its default.
        QCOMPARE(w.h.Session().KeepAliveIntervalMs(),
                 45 * SessionHarness::ManualTimings().keepAliveUnitMs);
        QCOMPARE(w.ui.m_listProxies,
                 (QList<PrefsRules::AdvertisingProxy>{{QStringLiteral("proxy.lan"), 3128}}));
    }
};

// QTEST_MAIN creates the application object that the sheet's widgets need.
QTEST_MAIN(TestPrefsWire)
#include "tst_PrefsWire.moc"
