// The messaging windows offscreen over a signed-on session and the fake server: what they
// send, what they show, and how they end.

#include "MessagingWindowsWire.h"
#include "ScriptedEditorUi.h"
#include "WhenModal.h"
#include "contacts/editor/ContactEditorController.h"
#include "contacts/editor/EditorHost.h"
#include "contacts/widgets/SelectGroupDlg.h"
#include "contacts/widgets/SortedListWidget.h"

#include "messaging/widgets/ContactCheckList.h"
#include "messaging/widgets/FindDlg.h"
#include "messaging/widgets/LogDlg.h"
#include "messaging/widgets/MessageDlg.h"
#include "messaging/widgets/MessageTextView.h"
#include "messaging/MessageWindowRules.h"
#include "core/BrowserLauncher.h"
#include "core/PeerLimits.h"
#include "messaging/MessagingTexts.h"
#include "messaging/widgets/MessagingWindows.h"
#include "messaging/widgets/OnlineUsersDlg.h"
#include "messaging/widgets/SendMessageDlg.h"
#include "ui/BaseDlg.h"
#include "ui/IconButton.h"
#include "ui/ImageButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QTreeView>
#include <QMenu>
#include <QTreeWidget>

namespace {

// Answers the modal boxes that open while a step runs: each with the next answer given.
class BoxAnswerer : public QObject
{
public:
    // Must exist before the step that opens a box: that step blocks in the box's own event loop,
    // and the 5 ms timer fires inside that loop to press a button. Answers are used front to back,
    // one per box, and the timer dies with the object, so a narrow scope keeps it from answering
    // boxes of later steps.
    explicit BoxAnswerer(QList<QMessageBox::StandardButton> answers) : m_answers(answers)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            // Gives null for a modal widget of another type, such as a file dialog, which is then
            // left alone. Once the answers are used up, a further box stays open as well.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || m_answers.isEmpty())
                return;
            // Noted before the click, because the click can end the box's loop and let the tested
            // step return to code that reads the list at once.
            m_listTexts << box->text();
            QAbstractButton* button = box->button(m_answers.takeFirst());
            if (!button) // a box other than the one expected: still answer it
                button = box->buttons().value(0);
            button->click();
        });
        m_timer.start();
    }
    // The box texts in the order the boxes were answered. Tests compare it to prove both what was
    // asked and how often; an empty list proves that nothing was asked.
    QStringList m_listTexts;

private:
    QList<QMessageBox::StandardButton> m_answers;
    QTimer m_timer;
};

// Lists the visible top-level windows of one type. A window that was closed but only hidden is
// left out. Qt promises no order for topLevelWidgets, so with several windows open a caller has to
// pick by content and not by position.
template <typename T> QList<T*> OpenWindows()
{
    QList<T*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            found << t;
    return found;
}

using WW = WindowsWire;

} // namespace

// Each test builds its own WindowsWire and signs on first, so no session, window or setting
// carries over from one test to the next.
class TestMessagingWindows : public QObject
{
    Q_OBJECT

private slots:
    void composerCancelWithdrawsTheNotice();
    void composerSendsAndRemembersItsPlace();
    void packetsOfOneReadAreHandledInTurn_data();
    void packetsOfOneReadAreHandledInTurn();
    void composerRefusesTextPastTheLimit();
    void composerKeepsTheMessageWhileNotConnected();
    void messageWindowShowsAndAnswers();
    void messageWindowLinksOpenInTheBrowser();
    void longWordIsShownShortenedAndSizedOnFifteenLines();
    void burstOpensAtMostTheWindowLimit();
    void logWindowLoadsSavesRemovesAndEnds();
    void signOffWhileLogLoads();
    void onlineUsersListAndMessage();
    void findListsResults();
};

void TestMessagingWindows::composerCancelWithdrawsTheNotice()
{
    WW w;
    QVERIFY(w.SignOn());
    QPointer<CSendMessageDlg> composer =
        w.windows.OpenComposer({}, {}, {{WW::kBob, QStringLiteral("Bob")}});
    // Bob is already a recipient from OpenComposer. Adding him again must leave one entry and send
    // one INCOMING, which the recipient line and the sent commands below confirm.
    composer->AddRecipient(WW::kBob, QStringLiteral("Bob"));
    QVERIFY(composer->CheckList()->IsChecked(0));
    // Each name stands between its own pair of spaces, which is why two recipients later read "
    // Bob  Carol " with two spaces in the middle.
    QCOMPARE(composer->RecipientLine()->text(), QStringLiteral(" Bob "));
    QCOMPARE(w.windows.CurrentComposer(), composer.data());

    // Checking carol in the list adds her; clearing her withdraws her notice.
    QTest::mouseClick(
        composer->CheckList()->viewport(), Qt::LeftButton, {},
        composer->CheckList()->visualItemRect(composer->CheckList()->item(1)).center());
    QCOMPARE(composer->RecipientLine()->text(), QStringLiteral(" Bob  Carol "));
    // The same click a second time unchecks carol, so her CANCELINCOMING goes out here, ahead of
    // the one for bob that Escape causes.
    QTest::mouseClick(
        composer->CheckList()->viewport(), Qt::LeftButton, {},
        composer->CheckList()->visualItemRect(composer->CheckList()->item(1)).center());

    QTest::keyClick(composer->MessageEdit(), Qt::Key_Escape);
    // The composer is destroyed through the event loop and not within the key press, so the
    // QPointer has to be polled until it turns null.
    QTRY_VERIFY(composer.isNull());
    QCOMPARE(w.Sent(4), (QStringList{QStringLiteral("INCOMING bob@example.com"),
                                     QStringLiteral("INCOMING carol@example.com"),
                                     QStringLiteral("CANCELINCOMING carol@example.com"),
                                     QStringLiteral("CANCELINCOMING bob@example.com")}));
    QCOMPARE(w.h.m_pSettings->Get(SettingKey::LastSendWidth), 400); // not saved on cancel
    QVERIFY(!w.windows.CurrentComposer());
}

void TestMessagingWindows::composerSendsAndRemembersItsPlace()
{
    WW w;
    QVERIFY(w.SignOn());
    // A position no screen can hold, with a y that fits, so the check below shows that each
    // coordinate is corrected on its own.
    w.h.m_pSettings->Set(SettingKey::LastSendX, 100000); // from a larger screen
    w.h.m_pSettings->Set(SettingKey::LastSendY, 40);
    QPointer<CSendMessageDlg> composer =
        w.windows.OpenComposer({}, MakeReplyQuote(QStringLiteral(" hi ")),
                               {{WW::kBob, QStringLiteral("Bob")},
                                {QStringLiteral("zed@example.com"), QStringLiteral("Zed")}});
    // Kept whole on the screen.
    const QRect screen = composer->screen()->availableGeometry();
    // The x of 100000 is pulled back until the right edge of the frame meets the right edge of the
    // screen: with a screen from 0 to 800 and a frame 400 wide it becomes 400. The y of 40 needs
    // no correction and stays.
    QCOMPARE(composer->frameGeometry().topLeft(),
             QPoint(screen.x() + screen.width() - composer->frameGeometry().width(), 40));
    QCOMPARE(composer->size(), QSize(400, 300));
    QVERIFY(composer->QuotedBox()->isVisible());
    QVERIFY(composer->QuotedBox()->geometry().bottom() <
            composer->SendIfOfflineBox()->geometry().top());
    // The 34 by 34 button sits flush in the lower right corner: in a 400 by 300 window its top
    // left is at 366, 266.
    QCOMPARE(composer->OkButton()->geometry(), QRect(400 - 34, 300 - 34, 34, 34));

    // Place and size both differ from those the composer opened with, so the settings checked
    // after sending can only come from this window.
    composer->move(30, 50);
    composer->resize(420, 320);
    composer->SendIfOfflineBox()->setChecked(true);
    QTest::keyClicks(composer->MessageEdit(), QStringLiteral("hello"));
    QTest::keyClick(composer->MessageEdit(), Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY(composer.isNull());

    const QStringList sent = w.Sent(4);
    // The changed "send if offline" choice goes to the server as a preference before the message
    // itself. Both recipients share one SENDTOMANY, so there is one packet however many people are
    // addressed.
    QCOMPARE(sent.mid(2), (QStringList{QStringLiteral("NEWLONGPREFS server SendIfOffline 1"),
                                       QStringLiteral("SENDTOMANY server bob@example.com "
                                                      "zed@example.com <body>")}));
    // Takes the last packet the server has. This holds only after the Sent call above has seen the
    // message arrive and while nothing else is sent behind it.
    const Packet* sendToMany = w.server.PacketAt(w.server.PacketCount() - 1);
    const MessageBody body = MessageBody::Read(*sendToMany->GetPacketAtIndex(2));
    QCOMPARE(body.m_strText, QStringLiteral("hello"));
    // The blanks around " hi " are gone: the quote is trimmed and put on its own line under the
    // heading.
    QCOMPARE(body.m_strQuotedText, QStringLiteral("In response to:\r\nhi"));
    // The id is generated for each message, so only its minimum length can be checked, not its
    // value.
    QCOMPARE(body.m_strId.size() >= 15, true);
    // The server has sent no receipt for the message, so bob's row still waits for one.
    QVERIFY(w.EntryOf(WW::kBob).IsPending());
    QCOMPARE(w.h.m_pSettings->Get(SettingKey::LastSendWidth), 420);
    QCOMPARE(w.h.m_pSettings->Get(SettingKey::LastSendX), 30);
    QCOMPARE(w.h.Session().GetPref(LongPref::SendIfOffline), 1);

    // The next composer opens where the last one was sent from.
    QPointer<CSendMessageDlg> next = w.windows.OpenComposer();
    // move() places the frame, not the client area, so the saved 30, 50 is compared with the
    // frame's corner. Comparing pos-independent client geometry would be off by the window's
    // border.
    QCOMPARE(next->frameGeometry().topLeft(), QPoint(30, 50));
    QCOMPARE(next->size(), QSize(420, 320));
    QVERIFY(next->SendIfOfflineBox()->isChecked());
}

void TestMessagingWindows::packetsOfOneReadAreHandledInTurn_data()
{
    // The column name has to match the variable given to QFETCH in the test, since Qt looks the
    // value up by that name.
    QTest::addColumn<QString>("second");
    QTest::newRow("error") << QStringLiteral("ERROR");
    QTest::newRow("kill") << QStringLiteral("KILL");
}

void TestMessagingWindows::packetsOfOneReadAreHandledInTurn()
{
    // A message and a second packet whose handler opens a modal box arrive in one read: the
    // message's window and receipt come first, and the open box holds neither up.
    QFETCH(QString, second);
    WW w;
    QVERIFY(w.SignOn());
    // As the program wires it: the windows' moves and resizes drain the session's mailbox.
    CBaseDlg::SetMailboxDrain([&w] { w.h.Session().DrainNotifications(); });
    // The drain is held statically and captures w by reference. The guard is declared after w, so
    // it clears the drain before w is destroyed, and it does so too when a failed check returns
    // early.
    const auto unwire = qScopeGuard([] { CBaseDlg::SetMailboxDrain({}); });
    // The index of the current connection, noted before anything is sent, so that the receipt can
    // later be tied to this connection even if it has been closed since.
    const int connection = w.server.ConnectionCount() - 1;
    // Packets up to here belong to signing on; the search for the receipt starts behind them.
    const int seen = w.server.PacketCount();
    // Stays at -1 until the callback has run, which tells "no box opened yet" apart from "a box
    // opened with no message window".
    int windowsWhileBoxOpen = -1;
    const Packet* receiptWhileBoxOpen = nullptr;
    // Runs while the error box is open and only records what it finds. The checks follow in the
    // test body, because a failing QVERIFY inside a lambda returns from the lambda alone and the
    // test would carry on.
    w.h.m_ui.m_fnWhileBoxOpen = [&](const QString&) {
        windowsWhileBoxOpen = int(OpenWindows<CMessageDlg>().size());
        receiptWhileBoxOpen = w.server.WaitForCommand(QStringLiteral("MESSAGERECEIVED"), seen);
    };
    QByteArray bytes;
    SignedOnSession::Message(WW::kBob, QStringLiteral("id9"), QStringLiteral("hi"))
        ->MakeBuffer(bytes);
    QByteArray more;
    ServerPacket(second).Str(QStringLiteral("Something went wrong.")).Get().MakeBuffer(more);
    // Both packets go out in one write, so the client can find the second already in its buffer
    // while it handles the first. Two separate writes would make the case depend on timing.
    w.server.SendRaw(bytes + more);

    QTRY_COMPARE(w.h.m_ui.m_listMessages, QStringList{QStringLiteral("Something went wrong.")});
    QTRY_VERIFY(windowsWhileBoxOpen >= 0);
    QCOMPARE(windowsWhileBoxOpen, 1);
    QVERIFY(receiptWhileBoxOpen);
    QCOMPARE(StringParams(*receiptWhileBoxOpen), QStringList{QStringLiteral("id9")});
    // Turns the packet pointer back into its index, which PacketConnection needs. The loop ends
    // because the pointer was checked for null above and came from this server's own list, at or
    // behind seen.
    int at = seen;
    while (w.server.PacketAt(at) != receiptWhileBoxOpen)
        ++at;
    // On the connection the message came on, so before KILL closed it.
    QCOMPARE(w.server.PacketConnection(at), connection);
    // KILL ends the session and closes the connection, while ERROR shows its text and leaves the
    // user signed on.
    if (second == QStringLiteral("KILL")) {
        QVERIFY(!w.h.Session().IsSignedOn());
        QTRY_COMPARE(w.server.OpenConnectionCount(), 0);
    } else {
        QVERIFY(w.h.Session().IsSignedOn());
    }
}

void TestMessagingWindows::composerRefusesTextPastTheLimit()
{
    WW w;
    QVERIFY(w.SignOn());
    // Exactly 1500 characters are accepted without a box; the one key typed next makes 1501 and is
    // the first to be refused.
    QPointer<CSendMessageDlg> composer = w.windows.OpenComposer(QString(1500, QLatin1Char('a')));
    BoxAnswerer boxes({QMessageBox::Ok});
    // Puts the caret behind the text, so that an accepted "b" would show up as a 1501st character
    // at the end.
    composer->MessageEdit()->moveCursor(QTextCursor::End);
    QTest::keyClick(composer->MessageEdit(), Qt::Key_B);
    QTRY_COMPARE(boxes.m_listTexts.size(), 1);
    QCOMPARE(boxes.m_listTexts[0], QStringLiteral("Your message is too long. Please reduce it to "
                                                  "1500 characters or fewer."));
    QCOMPARE(composer->MessageEdit()->toPlainText(), QString(1500, QLatin1Char('a')));
}

void TestMessagingWindows::composerKeepsTheMessageWhileNotConnected()
{
    WW w;
    QVERIFY(w.SignOn());
    QPointer<CSendMessageDlg> composer = w.windows.OpenComposer(
        {}, {}, {{WW::kBob, QStringLiteral("Bob")}, {WW::kCarol, QStringLiteral("Carol")}});
    QVERIFY(composer);
    w.Sent(2); // the two INCOMING notices

    // The user's own connection drops: every contact now looks offline.
    w.server.StopListening();
    w.server.CloseAll();
    QTRY_VERIFY(w.h.Session().IsReconnecting());
    QTest::keyClicks(composer->MessageEdit(), QStringLiteral("hello"));
    {
        // The inner scope ends this answerer before the second attempt, whose box needs a
        // different answer.
        BoxAnswerer boxes({QMessageBox::Ok});
        QTest::keyClick(composer->MessageEdit(), Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(boxes.m_listTexts.size(), 1);
        // Not "Bob (...) is not online": it is the user who is not connected.
        QCOMPARE(boxes.m_listTexts, QStringList{MessagingText::NotConnected()});
    }
    // The refused send neither closes the composer nor clears its text, so the user can try again
    // after reconnecting.
    QVERIFY(composer);
    QVERIFY(composer->isVisible());
    QCOMPARE(composer->MessageEdit()->toPlainText(), QStringLiteral("hello"));

    // Back on the same connection cycle: the message goes out once, after RECONNECT.
    QVERIFY(w.server.ResumeListening());
    // Calls the timer's handler directly, so the test does not have to wait for the reconnect
    // interval to run out.
    w.h.Session().OnReconnectTimer();
    QTRY_VERIFY(w.h.Session().IsConnected());
    // Goes to the newest connection, the one made by the reconnect. Only bob is announced, so
    // carol remains offline and the next send has exactly one person to ask about.
    w.server.Send(ServerPacket(QStringLiteral("LOGGEDON")).Str(WW::kBob).Get(),
                  w.server.ConnectionCount() - 1);
    // Has to be waited for: if the message were sent before this notice is handled, bob would
    // count as offline too and a different question could come up.
    QTRY_VERIFY(w.h.m_contacts.FindContact(WW::kBob, QString())->m_bOnline);
    {
        BoxAnswerer boxes({QMessageBox::No}); // carol is offline: leave her out
        QTest::keyClick(composer->MessageEdit(), Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(composer.isNull());
    }
    QStringList sent = w.Sent(3);
    // Keeps the SENDTOMANY lines only, since the other commands around the reconnect are not what
    // this test is about.
    sent.removeIf([](const QString& line) { return !line.startsWith(QStringLiteral("SENDTOMANY")); });
    QCOMPARE(sent, QStringList{QStringLiteral("SENDTOMANY server bob@example.com <body>")});
    // Counts over the whole life of the fake server, so it also shows that the refused first
    // attempt was not queued and sent later.
    QCOMPARE(w.server.Commands().count(QStringLiteral("SENDTOMANY")), 1);
}

void TestMessagingWindows::messageWindowShowsAndAnswers()
{
    WW w;
    QVERIFY(w.SignOn());
    w.h.Session().SetPref(LongPref::CloseOnReply, 0);
    w.h.Session().SetPref(LongPref::NewMessageLocation, 4);
    QStringList lines;
    // Forty lines are more than the view shows, so its height is expected to stop at 15 lines.
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("line %1").arg(i);
    auto message = MessageBody{QStringLiteral("id7"), QStringLiteral("Sunny today"),
                               lines.join(QLatin1Char('\n')), QString()}
                       .MakePacket();
    message->AddHeader(WW::kAnn, QStringLiteral("MESSAGE"), WW::kBob);
    // The packet goes straight into the session without passing the network, so the window is
    // already open when Dispatch returns and can be checked without waiting.
    w.h.Session().Dispatch(std::move(message));

    QCOMPARE(OpenWindows<CMessageDlg>().size(), 1);
    QPointer<CMessageDlg> window = OpenWindows<CMessageDlg>().first();
    QCOMPARE(window->windowTitle(), QStringLiteral("From: Bob (bob@example.com)"));
    // An arriving message must not take the keyboard focus from whatever the user is typing in.
    QVERIFY(window->testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(!window->QuotedBox()->isVisible());
    QCOMPARE(window->TextView()->height(), MessageViewHeight(15, window->LineHeight()));
    const QRect work = window->screen()->availableGeometry();
    // With NewMessageLocation at 4 the window, frame included, is expected in the lower right
    // corner of the available area.
    QCOMPARE(window->frameGeometry().bottomRight(), work.bottomRight());
    // Add waits for the window it hands over to; Conf asks for a private conference with the
    // sender, by the contact's nickname and without the invitation's password.
    QVERIFY(!window->Button(QStringLiteral("Add"))->isEnabled());
    // The spy only records signals emitted after it is connected, so it has to come before the
    // click.
    QSignalSpy conference(&w.windows, &CMessagingWindows::conferenceRequested);
    window->Button(QStringLiteral("Conf"))->click();
    QCOMPARE(conference.count(), 1);
    // The last value is false here because the request comes from a message window; the list of
    // online users asks with true.
    QCOMPARE(conference[0], (QVariantList{WW::kBob, QStringLiteral("Bob"), false}));
    const QList<int> lefts = MessageButtonLefts(window->width());
    QCOMPARE(window->Button(QStringLiteral("Conf"))->x(), lefts[0]);
    QCOMPARE(window->Button(QStringLiteral("Close"))->x(), lefts[5]);

    window->Button(QStringLiteral("Reply"))->click();
    QCOMPARE(OpenWindows<CSendMessageDlg>().size(), 1);
    CSendMessageDlg* reply = OpenWindows<CSendMessageDlg>().first();
    QVERIFY(reply->QuotedBox()->toPlainText().startsWith(QStringLiteral("In response to:")));
    QCOMPARE(reply->RecipientLine()->text(), QStringLiteral(" Bob "));
    QVERIFY(!window.isNull() && window->isVisible()); // "Close On Reply" is 0
    window->Button(QStringLiteral("Close"))->click();
    QTRY_VERIFY(window.isNull());
    // The receipt for arrival goes first. MESSAGEREAD for id7 is expected twice, since the reply
    // leaves the window open and Close then ends it as a step of its own.
    QCOMPARE(w.Sent(4), (QStringList{QStringLiteral("MESSAGERECEIVED bob@example.com id7"),
                                     QStringLiteral("INCOMING bob@example.com"),
                                     QStringLiteral("MESSAGEREAD bob@example.com id7"),
                                     QStringLiteral("MESSAGEREAD bob@example.com id7")}));

    // Block's Yes puts the sender on the block list.
    w.Dispatch(SignedOnSession::FromUser(
        QStringLiteral("MESSAGE"), WW::kCarol,
        {QStringLiteral("id8"), QString(), QStringLiteral("x"), QString()}));
    CMessageDlg* second = nullptr;
    // Picks whichever window comes last, which is enough here: bob's window is gone by now, so
    // carol's is the only CMessageDlg that is visible.
    for (CMessageDlg* d : OpenWindows<CMessageDlg>())
        second = d;
    QVERIFY(second);
    QCOMPARE(second->windowTitle(), QStringLiteral("From: Carol (carol@example.com)"));
    BoxAnswerer boxes({QMessageBox::Yes});
    second->Button(QStringLiteral("Block"))->click();
    // Can be compared right after the click, because the click returns only when the question has
    // been answered.
    QCOMPARE(boxes.m_listTexts,
             QStringList{QStringLiteral("Are you sure you want to block this person?")});
    QVERIFY(w.h.m_contacts.IsBlocked(WW::kCarol));

    // With a contact list editor, Add hands it the sender, who joins the group chosen there
    // with the nickname the name check gives.
    ScriptedEditorUi editorUi;
    editorUi.m_chosenGroup = QStringLiteral("Friends");
    CContactEditorController editor(w.h.Session(), w.h.m_contacts, editorUi);
    w.windows.SetContactEditor(&editor);
    // The editor's changes to the list are requests to the server. Each of these commands gets
    // NEXTPREF as its reply, so that adding the contact can run to its end.
    for (const char* word : {"DELETEGROUPS", "ADDGROUPS", "DELETENAMES", "ADDNAMES", "CHANGENAMES"})
        w.Answer(QString::fromLatin1(word),
                 [] { return ServerPacket(QStringLiteral("NEXTPREF")).Take(); });
    // The third value is the nickname "Zed", which the new contact is expected to carry at the
    // end. The message itself brings only the address.
    w.Answer(QStringLiteral("CHECKNAME"), [] {
        return ServerPacket(QStringLiteral("CHECKNAMERESULT"))
            .Str(QStringLiteral("FOUND"))
            .Str(QString())
            .Str(QStringLiteral("Zed"))
            .Take();
    });
    w.Dispatch(SignedOnSession::FromUser(
        QStringLiteral("MESSAGE"), QStringLiteral("zed@example.com"),
        {QStringLiteral("id9"), QString(), QStringLiteral("hi"), QString()}));
    CMessageDlg* third = nullptr;
    // Searches by sender, because other message windows may still be visible and their order says
    // nothing about which came last.
    for (CMessageDlg* d : OpenWindows<CMessageDlg>()) {
        if (d->Data().m_strSender == QStringLiteral("zed@example.com"))
            third = d;
    }
    QVERIFY(third);
    QVERIFY(third->Button(QStringLiteral("Add"))->isEnabled());
    third->Button(QStringLiteral("Add"))->click();
    QCOMPARE(editorUi.m_nGroupChoices, 1);
    QCOMPARE(w.h.m_contacts.FindContact(QStringLiteral("zed@example.com"), QStringLiteral("Friends"))
                 ->m_strNickname,
             QStringLiteral("Zed"));
}

void TestMessagingWindows::longWordIsShownShortenedAndSizedOnFifteenLines()
{
    WW w;
    QVERIFY(w.SignOn());
    w.Dispatch(SignedOnSession::FromUser(
        QStringLiteral("MESSAGE"), WW::kBob,
        {QStringLiteral("id1"), QString(), QString(262000, QLatin1Char('a')), QString()}));
    CMessageDlg* window = OpenWindows<CMessageDlg>().value(0);
    QVERIFY(window);
    CMessageTextView* view = window->TextView();
    const QString text = view->toPlainText();
    // The 20 extra characters leave room for the "(shortened)" note added behind the text that is
    // kept.
    QVERIFY(text.size() <= PeerLimit::kMessageShown + 20);
    QVERIFY(text.endsWith(QStringLiteral("(shortened)")));
    QCOMPARE(view->height(), MessageViewHeight(15, window->LineHeight()));
    // Counting stops where the window stops growing; unbounded it goes on.
    QCOMPARE(view->LineCountAt(100, kMaxMessageViewLines), kMaxMessageViewLines);
    // Confirms that the text really is longer than the limit; without this the capped count above
    // could pass without any capping.
    QVERIFY(view->LineCountAt(100) > kMaxMessageViewLines);
    // Taking the smaller of the two keeps the check valid whatever the font: a full count of 700
    // gives 700, one of 5000 gives 1000.
    QCOMPARE(view->LineCountAt(100, 1000), qMin(1000, view->LineCountAt(100)));
}

void TestMessagingWindows::burstOpensAtMostTheWindowLimit()
{
    WW w;
    QVERIFY(w.SignOn());
    // Three times the limit: were it 10, 30 messages would arrive, 10 would get a window and 20
    // would be held.
    for (int i = 0; i < 3 * kMaxMessageWindows; ++i)
        w.Dispatch(SignedOnSession::FromUser(
            QStringLiteral("MESSAGE"), WW::kBob,
            {QStringLiteral("id%1").arg(i), QString(), QStringLiteral("m%1").arg(i), QString()}));
    QCOMPARE(OpenWindows<CMessageDlg>().size(), kMaxMessageWindows);
    QCOMPARE(w.windows.MessageWindowCount(), kMaxMessageWindows);
    QCOMPARE(w.controller.HeldMessages().Count(), 2 * kMaxMessageWindows);
    // A window closed makes room for the next arrival.
    OpenWindows<CMessageDlg>().first()->OnClose();
    // Closing a window opens none of the held messages by itself; the number of windows simply
    // drops by one.
    QCOMPARE(w.windows.MessageWindowCount(), kMaxMessageWindows - 1);
    w.Dispatch(SignedOnSession::FromUser(
        QStringLiteral("MESSAGE"), WW::kCarol,
        {QStringLiteral("last"), QString(), QStringLiteral("last"), QString()}));
    QCOMPARE(w.windows.MessageWindowCount(), kMaxMessageWindows);
    // The new message took the free window, so the number held is unchanged. It did not have to
    // queue behind the older ones.
    QCOMPARE(w.controller.HeldMessages().Count(), 2 * kMaxMessageWindows);
}

void TestMessagingWindows::messageWindowLinksOpenInTheBrowser()
{
    WW w;
    QVERIFY(w.SignOn());
    const QString text = QStringLiteral("go http://www.example.org/a now");
    w.Dispatch(SignedOnSession::FromUser(QStringLiteral("MESSAGE"), QStringLiteral("x@example.com"),
                                         {QStringLiteral("id1"), QString(), text, QString()}));
    CMessageDlg* window = OpenWindows<CMessageDlg>().value(0);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("From: x@example.com"));
    CMessageTextView* view = window->TextView();
    QCOMPARE(view->Links().size(), 2);
    // Wrapped lines count towards the view's height.
    QVERIFY(view->LineCountAt(60) > 2);
    QTextCursor cursor(view->document());
    // "example" starts at 14 in the text, so the cursor goes to 16, well inside the address.
    // charFormat describes the character before the cursor, which is therefore part of the link.
    cursor.setPosition(text.indexOf(QStringLiteral("example")) + 2);
    QCOMPARE(cursor.charFormat().fontUnderline(), true);
    // The event goes to the viewport, since cursorRect gives viewport coordinates and a text view
    // takes its mouse events there.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->cursorRect(cursor).center());
    QCOMPARE(w.browser.m_listOpened, (QStringList{QStringLiteral("http://www.example.org/a"),
                                                  QStringLiteral("http://www.example.org/a")}));

    // Typing changes nothing; Ctrl+X closes and tells the sender.
    QTest::keyClicks(view, QStringLiteral("abc"));
    QCOMPARE(view->toPlainText(), text);
    // The plain pointer dangles once the window has been destroyed, so its end is watched through
    // a QPointer made beforehand.
    QPointer<CMessageDlg> guard(window);
    QTest::keyClick(view, Qt::Key_X, Qt::ControlModifier);
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(w.Sent(2).last(), QStringLiteral("MESSAGEREAD x@example.com id1"));
}

void TestMessagingWindows::logWindowLoadsSavesRemovesAndEnds()
{
    WW w;
    QVERIFY(w.SignOn());
    w.Answer(QStringLiteral("REQUESTLOG"), [] {
        ServerPacket log(QStringLiteral("LOG"));
        log.Str(AllLogKey());
        // Get() gives a const reference, but the nested stored messages have to be added to the
        // packet under construction, so the const is cast away before Take() hands it over.
        Packet& p = const_cast<Packet&>(log.Get());
        // One log entry is five values: recipient, sender, time, state and the stored message. The
        // second entry below follows the same order with the two people exchanged.
        p.AddStringParam(WW::kAnn);
        p.AddStringParam(WW::kBob);
        p.AddStringParam(QStringLiteral("3 4 2026 9 0 0"));
        p.AddLongParam(0);
        AddPacketParam(p, *MessagingFixtures::StoredMessage(WW::kBob, WW::kAnn, "r1", "from bob"));
        p.AddStringParam(WW::kBob);
        p.AddStringParam(WW::kAnn);
        p.AddStringParam(QStringLiteral("3 4 2026 10 0 0"));
        p.AddLongParam(1);
        AddPacketParam(p, *MessagingFixtures::StoredMessage(WW::kAnn, WW::kBob, "s1", "to bob"));
        return log.Take();
    });
    // LOGDONE in place of another page tells the client that the log is complete, which is why
    // "Get All" and "More" are disabled below.
    w.Answer(QStringLiteral("REQUESTNEXTLOG"),
             [] { return ServerPacket(QStringLiteral("LOGDONE")).Str(AllLogKey()).Take(); });

    w.windows.Controller().OpenLog(AllLogKey(), QString());
    QTRY_COMPARE(w.h.m_ui.m_nWaitDialogsClosed, 1);
    // value(0) gives null on an empty list, so a missing window fails the QVERIFY below; first()
    // would assert instead.
    QPointer<CLogDlg> log = OpenWindows<CLogDlg>().value(0);
    QVERIFY(log);
    QCOMPARE(log->windowTitle(), QStringLiteral("Entire Log"));
    QVERIFY(!log->Button(QStringLiteral("Get All"))->isEnabled());
    QVERIFY(!log->Button(QStringLiteral("More"))->isEnabled());
    QCOMPARE(log->CountLabel()->text(), QStringLiteral("Count: 2"));
    const QAbstractItemModel* rows = log->List()->model();
    // The entry of ten o'clock came second in the packet but stands in the first row: the newer
    // message is on top.
    QCOMPARE(rows->index(0, 2).data().toString(), QStringLiteral("to bob"));
    QVERIFY(rows->index(0, 0).data(Qt::DecorationRole).isValid());

    // Enter in the search text searches once: the hit, and no question about the top.
    {
        BoxAnswerer boxes({QMessageBox::No});
        // The search starts from the current row, so with row 0 current the first hit for "from"
        // is row 1.
        log->List()->setCurrentIndex(rows->index(0, 0));
        QTest::keyClicks(log->SearchEdit(), QStringLiteral("from"));
        QTest::keyClick(log->SearchEdit(), Qt::Key_Return);
        QCOMPARE(log->List()->currentIndex().row(), 1);
        QCOMPARE(boxes.m_listTexts, QStringList());
        // The next search passes the bottom and asks.
        log->Button(QStringLiteral("Search"))->click();
        QCOMPARE(boxes.m_listTexts, QStringList{QStringLiteral("Restart at the top?")});
    }

    // Save... through the file dialog, into the folder it then remembers.
    QTemporaryDir dir;
    // OnSave blocks while its file dialog is open, so the dialog has to be worked from a timer set
    // beforehand. The callback runs inside the dialog's event loop and first waits until the
    // dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog->selectedFiles().value(0).endsWith(QStringLiteral("MsgArchive.txt")));
        dialog->selectFile(dir.filePath(QStringLiteral("log.txt")));
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    log->OnSave();
    QFile saved(dir.filePath(QStringLiteral("log.txt")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // One separator line per entry, and both entries are written.
    QCOMPARE(saved.readAll().count("\r\n----------\r\n"), 2);
    // Only the folder is remembered, not the file name. Both sides are absolute paths, so they can
    // be compared as text.
    QCOMPARE(w.h.m_pSettings->Get(SettingKey::ViewLogSaveDialog), QDir(dir.path()).absolutePath());

    // Remove the selected row.
    log->List()->selectionModel()->select(rows->index(0, 0), QItemSelectionModel::ClearAndSelect |
                                                                 QItemSelectionModel::Rows);
    {
        BoxAnswerer boxes({QMessageBox::Yes});
        QTest::keyClick(log->List(), Qt::Key_Delete);
        QCOMPARE(boxes.m_listTexts.size(), 1);
    }
    QCOMPARE(log->CountLabel()->text(), QStringLiteral("Count: 1"));

    // Closing hides it; it still takes receipts; Done ends it with the read receipts.
    log->close();
    QVERIFY(!log.isNull() && !log->isVisible());
    QVERIFY(w.windows.Controller().Logs().Find(AllLogKey()));
    log->OnDone();
    QTRY_VERIFY(log.isNull());
    QCOMPARE(w.windows.Controller().Logs().Count(), 0);
    const QStringList sent = w.Sent(4);
    QCOMPARE(sent.mid(0, 2), (QStringList{QStringLiteral("REQUESTLOG server ALL"),
                                          QStringLiteral("REQUESTNEXTLOG server ALL")}));
    // Row 0 was the entry s1, and its removal names recipient, sender and id. The remaining
    // received message r1 is reported as read only when Done ends the log; s1, which ann sent
    // herself, gets no such receipt.
    QCOMPARE(sent.mid(2), (QStringList{QStringLiteral("REMOVELOGENTRY server bob@example.com "
                                                      "ann@example.com s1"),
                                       QStringLiteral("MESSAGEREAD bob@example.com r1")}));
}

void TestMessagingWindows::signOffWhileLogLoads()
{
    WW w;
    QVERIFY(w.SignOn());
    // The server ends the session while the log waits for its first page; the wait dialog
    // then ends too.
    w.Answer(QStringLiteral("REQUESTLOG"),
             [] { return ServerPacket(QStringLiteral("KILL")).Take(); });
    // The queued call closes the wait dialog after the handlers of sessionEnded have run, not in
    // the middle of them. Using the windows as context drops the connection when they are
    // destroyed.
    QObject::connect(&w.h.Session().Events(), &CSessionEvents::sessionEnded, &w.windows, [&w] {
        QMetaObject::invokeMethod(
            &w.windows, [&w] { w.h.m_ui.CloseWaitDialog(); }, Qt::QueuedConnection);
    });
    w.windows.Controller().OpenLog(WW::kBob, QStringLiteral("Bob"));
    QTRY_COMPARE(w.h.m_ui.m_nWaitDialogsClosed, 1);
    // A log that never received its first page must leave neither a window nor an entry with the
    // controller.
    QTRY_VERIFY(OpenWindows<CLogDlg>().isEmpty());
    QCOMPARE(w.windows.Controller().Logs().Count(), 0);
    QVERIFY(!w.h.Session().IsSignedOn());
}

void TestMessagingWindows::onlineUsersListAndMessage()
{
    WW w;
    QVERIFY(w.SignOn());
    w.Answer(QStringLiteral("BROWSEONLINE"), [] {
        return ServerPacket(QStringLiteral("ONLINEUSERS"))
            .Str(WW::kBob)
            .Str(QStringLiteral("Bob"))
            .Str(QStringLiteral("zed@example.com"))
            .Str(QStringLiteral("Zed"))
            .Take();
    });
    // The window is returned before the server has answered, so the rows are waited for and not
    // read at once.
    QPointer<COnlineUsersDlg> online = w.windows.OpenOnlineUsers();
    QTRY_COMPARE(online->List()->topLevelItemCount(), 2);
    // The server named bob first, yet zed stands in row 0; the steps below that use rows 0 and 1
    // depend on this order.
    QCOMPARE(online->List()->topLevelItem(0)->text(1), QStringLiteral("zed@example.com"));
    QCOMPARE(online->CountLabel()->text(), QStringLiteral("Count: 2"));
    // Asking again while the window is open gives back the same window instead of a second one.
    QCOMPARE(w.windows.OpenOnlineUsers(), online.data());

    QTreeWidgetItem* zed = online->List()->topLevelItem(0);
    const QPoint zedRow = online->List()->visualItemRect(zed).center();
    QTest::mouseClick(online->List()->viewport(), Qt::LeftButton, {}, zedRow);
    QTest::mouseDClick(online->List()->viewport(), Qt::LeftButton, {}, zedRow);
    CSendMessageDlg* composer = w.windows.CurrentComposer();
    QVERIFY(composer);
    QCOMPARE(composer->RecipientLine()->text(), QStringLiteral(" Zed "));
    QCOMPARE(w.Sent(2), (QStringList{QStringLiteral("BROWSEONLINE server"),
                                     QStringLiteral("INCOMING zed@example.com")}));

    // Return on a user writes to them too, and leaves the window open.
    delete composer;
    online->List()->setCurrentItem(online->List()->topLevelItem(1));
    QTest::keyClick(online->List(), Qt::Key_Return);
    QVERIFY(online && online->isVisible());
    QVERIFY(w.windows.CurrentComposer());
    QCOMPARE(w.windows.CurrentComposer()->RecipientLine()->text(), QStringLiteral(" Bob "));

    // "Private Conference" on a row asks for one with the whole invitation.
    QSignalSpy conference(&w.windows, &CMessagingWindows::conferenceRequested);
    // Emitted by hand in place of a right click, with a position in viewport coordinates that lies
    // on zed's row. The menu can be looked up right afterwards because opening it does not block.
    emit online->List()->customContextMenuRequested(zedRow);
    auto* menu = online->findChild<QMenu*>();
    QVERIFY(menu);
    menu->close();
    // Taken by position, the fourth entry, so the text is compared first to make sure the right
    // action is triggered.
    QAction* privateConference = menu->actions().value(3);
    QCOMPARE(privateConference->text(), QStringLiteral("Private Conference"));
    QVERIFY(privateConference->isEnabled());
    privateConference->trigger();
    QCOMPARE(conference.count(), 1);
    QCOMPARE(conference[0], (QVariantList{QStringLiteral("zed@example.com"), QStringLiteral("Zed"),
                                          true}));

    // Add to Contact List: the group is chosen among the list's groups.
    w.Answer(QStringLiteral("ADDNAMES"),
             [] { return ServerPacket(QStringLiteral("NEXTPREF")).Take(); });
    QStringList lines;
    // Has to be set up before OnAddToContactList, which does not return while the group dialog is
    // open. The group names are collected here because the dialog is gone by the time they are
    // compared.
    WhenModal<CSelectGroupDlg>([&](CSelectGroupDlg* choose) {
        for (int i = 0; i < choose->List()->count(); ++i)
            lines << choose->List()->item(i)->text();
        // Found by position among the dialog's buttons, so this depends on the order in which the
        // dialog creates them.
        choose->findChildren<QPushButton*>().at(1)->click(); // Next
    });
    // Sets the row that the menu command acts on, here zed, as no menu is opened for this step.
    online->SetMenuRow(0);
    online->OnAddToContactList();
    QCOMPARE(lines, QStringList{QStringLiteral("Friends")});
    QVERIFY(
        w.h.m_contacts.FindContact(QStringLiteral("zed@example.com"), QStringLiteral("Friends")));
    // Of these three commands only the middle one is compared; it carries address, nickname and
    // the chosen group in that order.
    const QStringList sent = w.Sent(3);
    QCOMPARE(sent.mid(1, 1),
             QStringList{QStringLiteral("ADDNAMES server zed@example.com Zed Friends")});
}

void TestMessagingWindows::findListsResults()
{
    WW w;
    QVERIFY(w.SignOn());
    w.Answer(QStringLiteral("FINDWITHONLINE"), [] {
        ServerPacket reply(QStringLiteral("FINDWITHONLINERESPONSE"));
        reply.Str(QStringLiteral("OK"));
        // Five values per user: address, nickname, two name fields and the online flag. The reader
        // has to take them in this order, as nothing in the packet marks where a user ends.
        for (const auto& [email, online] :
             {std::pair{"a@x.org", 1}, {"b@x.org", 0}, {"c@x.org", 1}})
            reply.Str(QLatin1String(email))
                .Str(QStringLiteral("nick"))
                .Str("f")
                .Str("l")
                .Long(online);
        return reply.Take();
    });
    CFindDlg find(w.windows);
    find.show();
    find.NicknameEdit()->setText(QStringLiteral("ab*"));
    find.OnLookup();
    // Checked without waiting, since OnLookup returns only after the answer has been put into the
    // list.
    QCOMPARE(find.ResultsBox()->title(), QStringLiteral("Results: 3"));
    QCOMPARE(find.Results()->topLevelItemCount(), 3);
    // The last user in the reply is in the first row, so rows 0, 1 and 2 are c, b and a.
    QCOMPARE(find.Results()->topLevelItem(0)->text(1), QStringLiteral("c@x.org"));
    QVERIFY(!find.AddButton()->isEnabled());
    // The typed star becomes a percent sign and the whole is put between two more: "ab*" turns
    // into "ab%" and then "%ab%%". The blanks around it come from the search fields left empty.
    QCOMPARE(w.Sent(1), QStringList{QStringLiteral("FINDWITHONLINE server  %ab%%  ")});

    // Bound to an editor, Add... hands it the selected users for the group chosen there.
    struct Binding : IEditorBinding
    {
        std::optional<QString> ChooseGroup() override { return QStringLiteral("Work"); }
        void AddFound(const QString& group, const QList<GroupMember>& users) override
        {
            for (const GroupMember& user : users)
                m_listAdded << group + u' ' + user.m_strEmail + u' ' + user.m_strNickname;
        }
        QStringList m_listAdded;
    } editor;
    find.SetEditor(&editor);
    QVERIFY(find.AddButton()->isEnabled());
    // Rows 0 and 2 are selected with a gap between them, which shows that the unselected b is not
    // passed on.
    find.Results()->topLevelItem(0)->setSelected(true);
    find.Results()->topLevelItem(2)->setSelected(true);
    find.AddButton()->click();
    // The users are handed over from the top of the list down, c before a, and not in the order
    // the server sent them.
    QCOMPARE(editor.m_listAdded, QStringList({"Work c@x.org nick", "Work a@x.org nick"}));
}

QTEST_MAIN(TestMessagingWindows)
#include "tst_messaging_windows.moc"
