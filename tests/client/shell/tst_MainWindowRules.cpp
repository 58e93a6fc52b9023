// The main window's pure rules: placement, where it opens, the sign-on dialogs' checks, the
// status line's revert rule and the notification icon's blinking and clicks.

#include "shell/MainWindowRules.h"
#include "shell/ShellTexts.h"
#include "shell/StatusText.h"
#include "shell/TrayAttention.h"

#include <QSignalSpy>
#include <QTest>

using namespace MainWindowRules;

// Checks the window's free functions with fixed numbers, then drives two stateful objects, the
// status text and the tray attention, through short sequences of calls. A table test is a pair:
// the _data slot fills the rows, and the slot of the same name runs once per row, so column names
// and types must agree in both. Each stateful test builds its own object and mostly calls the
// timer handlers directly, which takes exactly one step without waiting. Two tests leave that to
// the real timers and need the event loop to run.
class TestMainWindowRules : public QObject
{
    Q_OBJECT

private slots:
    void controlsFollowTheClientSize()
    {
        // The banner is 120 wide and centred, (200 - 120) / 2 = 40. The last two arguments are the
        // label's width and height; the height also decides where the pane starts and how tall it
        // is.
        const ControlPlacement p = PlaceControls(200, 450, 40, 22);
        QCOMPARE(p.banner, QRect(40, 0, 120, 60));
        QCOMPARE(p.statusLabel, QRect(1, 62, 40, 22));
        // Starts 2 pixels after the label, 1 + 40 + 2 = 43, and is 156 wide, so it ends at 199 and
        // leaves one pixel at the right.
        QCOMPARE(p.statusBox, QRect(43, 62, 200 - 40 - 4, 22));
        // The pane must end where the status line begins: 86 + 346 = 432. Changing one of these
        // heights alone would leave a gap or an overlap.
        QCOMPARE(p.pane, QRect(0, 86, 200, 450 - 22 - 82));
        // The status line and, at its right end, the Away button.
        QCOMPARE(p.statusLine, QRect(0, 432, 182, 16));
        // One pixel after the status line, which ends at 182; 183 + 16 = 199 leaves the same right
        // margin as the status box.
        QCOMPARE(p.awayButton, QRect(183, 432, 16, 16));
        // The smallest window still places everything without negative sizes.
        const ControlPlacement small = PlaceControls(kMinWidth, kMinHeight, 40, 22);
        QVERIFY(small.statusBox.width() >= 0);
        QVERIFY(small.pane.height() > 0);
    }

    void positionIsClamped_data()
    {
        QTest::addColumn<int>("lastX");
        QTest::addColumn<int>("lastY");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("absent") << -1 << -1 << QPoint(0, 0);
        QTest::newRow("kept") << 300 << 200 << QPoint(300, 200);
        // A coordinate out of range falls back to 0, not to the nearest edge, and the other axis
        // keeps its value.
        QTest::newRow("x beyond a 1024 screen") << 5000 << 100 << QPoint(0, 100);
        // The limit for x lies 50 pixels before the right edge: 1024 - 50 = 974 is still accepted.
        QTest::newRow("x at the edge") << 974 << 100 << QPoint(974, 100);
        QTest::newRow("x one past the edge") << 975 << 100 << QPoint(0, 100);
        QTest::newRow("y beyond") << 10 << 749 << QPoint(10, 0);
        // The limit for y lies only 20 pixels before the bottom: 768 - 20 = 748 is kept, while 749
        // in the row above becomes 0.
        QTest::newRow("y at the edge") << 10 << 748 << QPoint(10, 748);
        QTest::newRow("negative x only") << -40 << 50 << QPoint(0, 50);
    }
    void positionIsClamped()
    {
        QFETCH(int, lastX);
        QFETCH(int, lastY);
        QFETCH(QPoint, expected);
        QCOMPARE(ClampPosition(lastX, lastY, QRect(0, 0, 1024, 768)), expected);
    }

    // The height subtracted is that of all items but one: 700 - (5 - 1) * 20 = 620. The menu is
    // 100 pixels tall and reaches 720, so its last item begins level with the pointer. Its right
    // edge is at the pointer: 500 - 120 = 380.
    void trayMenuOpensAboveThePointer()
    {
        // Five items of 20 pixels: the top edge 80 pixels above the pointer, right-aligned.
        QCOMPARE(TrayMenuPosition(QPoint(500, 700), 120, 5, 20), QPoint(380, 620));
    }

    void quitAsksOnlyWhenSet()
    {
        QVERIFY(!AskBeforeQuit(0));
        QVERIFY(AskBeforeQuit(1));
    }

    void loginListAndFocus()
    {
        const QStringList recent{QStringLiteral("b@x.org"), QStringLiteral("c@x.org")};
        QCOMPARE(LoginEmailList(QStringLiteral("a@x.org"), recent),
                 QStringList({QStringLiteral("a@x.org"), QStringLiteral("b@x.org"),
                              QStringLiteral("c@x.org")}));
        // An empty last address must not add a blank entry in front of the recent ones.
        QCOMPARE(LoginEmailList(QString(), recent), recent);
        QCOMPARE(LoginInitialFocus(QString()), LoginFocus::Email);
        QCOMPARE(LoginInitialFocus(QStringLiteral("a@x.org")), LoginFocus::Password);
        // Either condition alone clears the password: an empty address, or 0 as the second
        // argument. It is kept only for an address together with 1.
        QVERIFY(LoginClearsPassword(QString(), 1));
        QVERIFY(LoginClearsPassword(QStringLiteral("a@x.org"), 0));
        QVERIFY(!LoginClearsPassword(QStringLiteral("a@x.org"), 1));
    }

    void registrationChecksInOrder_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("problem");
        QTest::newRow("all empty") << ""
                                   << ""
                                   << "" << ShellTexts::EnterEmail();
        // Missing fields are reported before the address's shape is looked at: "ann" has no @, yet
        // the nickname is what the user hears about first.
        QTest::newRow("no nickname, no @") << "ann"
                                           << ""
                                           << "pw" << ShellTexts::EnterNickname();
        QTest::newRow("no password, no @") << "ann"
                                           << "Ann"
                                           << "" << ShellTexts::EnterPassword();
        QTest::newRow("no @") << "ann.example.org"
                              << "Ann"
                              << "pw" << ShellTexts::ValidEmail();
        QTest::newRow("only @") << "@"
                                << "Ann"
                                << "pw" << ShellTexts::ValidEmail();
        QTest::newRow("fine") << "ann@example.org"
                              << "Ann"
                              << "pw" << QString();
    }
    void registrationChecksInOrder()
    {
        QFETCH(QString, email);
        QFETCH(QString, nickname);
        QFETCH(QString, password);
        QFETCH(QString, problem);
        RegistrationFields f;
        f.email = email;
        f.nickname = nickname;
        f.password = password;
        // No problem comes back as an empty optional; value_or turns it into the empty string that
        // the "fine" row expects.
        QCOMPARE(CheckRegistration(f).value_or(QString()), problem);
    }

    void addressShape_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("wellFormed");
        QTest::newRow("plain") << "ann@example.org" << true;
        QTest::newRow("shortest") << "a@b" << true;
        // The part before the last @ is "a@b" and the domain is "c", so an earlier @ counts as
        // part of the local name.
        QTest::newRow("split at the last @") << "a@b@c" << true;
        QTest::newRow("non-ASCII counts in bytes") << QString::fromUtf8("j\u00f6rg@b.de") << true;
        QTest::newRow("only @") << "@" << false;
        QTest::newRow("no @") << "ann.example.org" << false;
        QTest::newRow("empty local part") << "@example.org" << false;
        QTest::newRow("empty domain") << "ann@" << false;
        QTest::newRow("domain empty after the last @") << "a@b@" << false;
        QTest::newRow("too short") << "a@" << false;
        QTest::newRow("space inside") << "ann smith@example.org" << false;
        QTest::newRow("tab") << "ann@exa\tmple.org" << false;
        QTest::newRow("newline") << "ann@example.org\n" << false;
        // Joined from pieces because a plain char literal would end at the NUL, and the row would
        // then test only "ann@ex".
        QTest::newRow("NUL") << QStringLiteral("ann@ex") + QChar(0) + QStringLiteral("ample")
                             << false;
        QTest::newRow("DEL") << "ann@exa\x7fmple.org" << false;
        // The limit is 254 bytes inclusive: 250 letters plus the 4 of "@b.c" just fit, and one
        // letter more is refused.
        QTest::newRow("254 bytes") << QString(250, u'a') + QStringLiteral("@b.c") << true;
        QTest::newRow("255 bytes") << QString(251, u'a') + QStringLiteral("@b.c") << false;
        // Length is measured in UTF-8, not in characters. The 126 letters take two bytes each, so
        // 252 + 4 = 256 bytes exceed the limit although the string has only 130 characters.
        QTest::newRow("254 chars, more bytes")
            << QString(126, QChar(0xE9)) + QStringLiteral("@b.c") << false;
    }
    void addressShape()
    {
        QFETCH(QString, address);
        QFETCH(bool, wellFormed);
        QCOMPARE(IsWellFormedAddress(address), wellFormed);
    }

    void passwordChangeChecks()
    {
        // The arguments are the old password as typed, the current one it must equal, and the new
        // one. The old password is checked first.
        QCOMPARE(CheckPasswordChange(QStringLiteral("old"), QStringLiteral("current"),
                                     QStringLiteral("new")),
                 ShellTexts::WrongOldPassword());
        QCOMPARE(
            CheckPasswordChange(QStringLiteral("current"), QStringLiteral("current"), QString()),
            ShellTexts::NoNewPassword());
        // A wrong old password is reported even when the new one is empty too.
        QCOMPARE(CheckPasswordChange(QString(), QStringLiteral("current"), QString()),
                 ShellTexts::WrongOldPassword());
        QVERIFY(!CheckPasswordChange(QStringLiteral("current"), QStringLiteral("current"),
                                     QStringLiteral("new")));
    }

    void proxyFromTheEnvironment_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("unset") << ""
                               << "" << -1;
        QTest::newRow("url") << "http://proxy.corp.example:3128/"
                             << "proxy.corp.example" << 3128;
        QTest::newRow("host and port") << "10.0.0.5:8080"
                                       << "10.0.0.5" << 8080;
        // Without a port the result is 80.
        QTest::newRow("host only") << "proxy"
                                   << "proxy" << 80;
        // The login before the @ is dropped and reaches neither host nor port.
        QTest::newRow("with a login") << "http://me:pw@proxy:8000"
                                      << "proxy" << 8000;
        QTest::newRow("spaces") << "   "
                                << "" << -1;
    }
    void proxyFromTheEnvironment()
    {
        QFETCH(QString, value);
        QFETCH(QString, host);
        QFETCH(int, port);
        const auto proxy = ParseHttpProxy(value);
        // An empty host in a row means that no proxy is expected; the -1 port of such rows is then
        // not compared.
        QCOMPARE(proxy.has_value(), !host.isEmpty());
        if (proxy) {
            QCOMPARE(proxy->host, host);
            QCOMPARE(proxy->port, port);
        }
    }

    void statusTextRevertsToTheTextBeforeTwoTemporaryTexts()
    {
        CStatusText status;
        // The arguments are the text, whether it scrolls, and the milliseconds until it reverts,
        // where 0 makes it lasting.
        status.SetStatus(QStringLiteral("Receiving preferences. . ."), true, 0);
        status.SetStatus(QStringLiteral("Ann logged in. . ."), true, 10000);
        // Arrives while a return is already pending, so it must not replace the remembered text.
        // Otherwise the timer would bring back "Ann logged in", which is itself out of date.
        status.SetStatus(QStringLiteral("Bob logged in. . ."), true, 10000);
        QCOMPARE(status.Text(), QStringLiteral("Bob logged in. . ."));
        QVERIFY(status.IsReverting());
        // Called by hand so that the test doesn't wait the 10 seconds.
        status.OnRevertTimer();
        QCOMPARE(status.Text(), QStringLiteral("Receiving preferences. . ."));
        QVERIFY(status.IsScrolling()); // the remembered scroll flag comes back too
        QVERIFY(!status.IsReverting());

        // A lasting text cancels the pending return.
        status.SetStatus(QStringLiteral("Ann logged out. . ."), true, 10000);
        status.SetStatus(QStringLiteral("Not connected."), false, 0);
        QVERIFY(!status.IsReverting());
        QVERIFY(!status.IsScrolling());
        QCOMPARE(status.ScrollOffset(), 0);
    }

    void statusTextRevertsOnItsTimer()
    {
        CStatusText status;
        status.SetStatus(QStringLiteral("Not connected."), false, 0);
        status.SetStatus(QStringLiteral("Ann logged in. . ."), true, 30);
        // The macro keeps processing events while it waits, which lets the 30 ms timer fire; 5000
        // ms is only the upper bound for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(status.Text(), QStringLiteral("Not connected."), 5000);
        QVERIFY(!status.IsScrolling());
    }

    void statusTextScrollsAndReenters()
    {
        CStatusText status;
        // Fixed measures replace real font metrics: the text is 12 wide and the visible area 100,
        // so the offsets below don't depend on the fonts installed.
        status.SetMeasure([](const QString&) { return 12; }, [] { return 100; });
        status.SetStatus(QStringLiteral("Connecting. . ."), true, 0);
        status.OnScrollTimer();
        QCOMPARE(status.ScrollOffset(), 5);
        status.OnScrollTimer();
        QCOMPARE(status.ScrollOffset(), 10);
        status.OnScrollTimer(); // 15 > 12: the text has left; it comes in from the right edge
        // A negative offset places the text to the right of the origin; minus the area's width is
        // just outside the right edge.
        QCOMPARE(status.ScrollOffset(), -100);
    }

    void blinkingShowsTheMostUrgentKind()
    {
        CTrayAttention tray;
        tray.SetStateIcon(TrayIcon::Online);
        tray.NoteHeldMessage(QStringLiteral("ann@x.org"));
        tray.NoteInvitation(QStringLiteral("Room"));
        tray.NoteFileOffer(QStringLiteral("a.txt"));
        QVERIFY(tray.IsBlinking());
        // Each step swaps between the attention picture and the state icon. The file offer wins
        // here although it was noted last, so urgency decides and not the order of arrival.
        tray.OnBlinkTimer();
        QCOMPARE(tray.Picture(), TrayPicture::FileOffer);
        tray.OnBlinkTimer();
        QCOMPARE(tray.Picture(), TrayPicture::Online);
        tray.ClearFileOffer(QStringLiteral("a.txt"));
        // The kind is picked anew at each attention step, so with the offer cleared the invitation
        // is next.
        tray.OnBlinkTimer();
        QCOMPARE(tray.Picture(), TrayPicture::Invitation);
        tray.ClearInvitation(QStringLiteral("Room"));
        tray.SetStateIcon(TrayIcon::Away);
        tray.OnBlinkTimer();
        QCOMPARE(tray.Picture(), TrayPicture::Away);
        tray.OnBlinkTimer();
        // The held message has waited since the start and gets its turn once nothing more urgent
        // is left.
        QCOMPARE(tray.Picture(), TrayPicture::HeldMessage);
        tray.ClearHeldMessage(QStringLiteral("ann@x.org"));
        QVERIFY(!tray.IsBlinking());
        // Clearing the last note restores the state icon at once, without another timer step, so
        // the attention picture can't stay behind.
        QCOMPARE(tray.Picture(), TrayPicture::Away);
    }

    void noteIsKeptOnceAndBlinksOnTheTimer()
    {
        CTrayAttention tray;
        // Must be connected before the first note, or an early picture change would be missed and
        // the indexes below would shift.
        QSignalSpy pictures(&tray, &CTrayAttention::pictureChanged);
        tray.NoteHeldMessage(QStringLiteral("ann@x.org"));
        tray.NoteHeldMessage(QStringLiteral("ann@x.org"));
        QCOMPARE(tray.HeldSenders().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(pictures.size() >= 2, 5000); // attention, then offline again
        QCOMPARE(pictures.at(0).at(0).value<TrayPicture>(), TrayPicture::HeldMessage);
        // Offline is the state icon here because SetStateIcon was not called.
        QCOMPARE(pictures.at(1).at(0).value<TrayPicture>(), TrayPicture::Offline);
    }

    void leftClicksFollowTheWaitingKinds()
    {
        CTrayAttention tray;
        tray.SetStateIcon(TrayIcon::Online);
        QCOMPARE(tray.LeftClick(), TrayClick::ShowWindow); // nothing waits

        // A held message and then a file offer.
        tray.NoteHeldMessage(QStringLiteral("ann@x.org"));
        tray.NoteFileOffer(QStringLiteral("a.txt"));
        tray.OnBlinkTimer();
        QCOMPARE(tray.Picture(), TrayPicture::FileOffer);
        // The click follows the file offer and empties that list, but the held message stays, so
        // the icon goes on blinking.
        QCOMPARE(tray.LeftClick(), TrayClick::ShowWindow);
        QVERIFY(tray.PendingFileOffers().isEmpty());
        QVERIFY(tray.IsBlinking());
        tray.OnBlinkTimer();
        // Two steps are needed: the first returns to the state icon, the second shows the next
        // waiting kind.
        tray.OnBlinkTimer();
        QCOMPARE(tray.Picture(), TrayPicture::HeldMessage);
        QCOMPARE(tray.LeftClick(), TrayClick::OpenHeldMessages);
        // Unlike offers and invitations, held senders survive the click, so a second click can ask
        // for them again.
        QCOMPARE(tray.HeldSenders(), QStringList{QStringLiteral("ann@x.org")});

        // An invitation is shown (and emptied) before held messages.
        tray.NoteInvitation(QStringLiteral("Room"));
        QCOMPARE(tray.LeftClick(), TrayClick::ShowWindow);
        QVERIFY(tray.PendingInvitations().isEmpty());
        QCOMPARE(tray.LeftClick(), TrayClick::OpenHeldMessages);
    }
};

QTEST_MAIN(TestMainWindowRules)
#include "tst_MainWindowRules.moc"
