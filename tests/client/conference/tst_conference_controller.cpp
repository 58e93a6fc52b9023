// The session's conference handlers over loopback: which window a command reaches, what the
// client sends for starts, joins, invitations and the center, and what connection loss and
// sign-off do to the windows.

#include "ConferenceWire.h"

#include "core/PeerLimits.h"
#include "session/SessionPrefs.h"

using CW = ConferenceWire;

namespace {

// The server answers the center's requests with these lists.
void AnswerCenterRequests(CW& w, const QStringList& publicNames, const QStringList& userFields)
{
    // Connect this before the center asks, because the request waits for its reply. The lists are
    // captured by value since the caller's temporaries are gone when the packet arrives. The
    // server is the context object, so the connection ends with it.
    QObject::connect(&w.server, &FakeServer::packetReceived, &w.server, [&w, publicNames,
                                                                          userFields](int index) {
        const QString command = w.server.PacketAt(index)->m_strCommand.toUpper();
        if (command == QStringLiteral("REQUESTPUBLICCHATS")) {
            ServerPacket reply(QStringLiteral("PUBLICCHATS"));
            for (const QString& name : publicNames)
                reply.Str(name);
            w.server.Send(reply.Get());
        } else if (command == QStringLiteral("REQUESTCHATUSERS")) {
            ServerPacket reply(QStringLiteral("CHATUSERS"));
            // The fields go out as one flat run of strings, with nothing to mark where a user
            // ends. The caller must pass five per user, as centerListsAndTheirUpdates does.
            for (const QString& field : userFields)
                reply.Str(field);
            w.server.Send(reply.Get());
        }
    });
}

} // namespace

// Each test builds its own ConferenceWire and signs on as Ann first. Commands from the server are
// fed in with Dispatch(), and the window records and the commands received by the fake server are
// then compared.
class TestConferenceController : public QObject
{
    Q_OBJECT

private slots:
    void commandsReachTheWindowWhateverTheCase();
    void commandForUnknownNameIsDropped();
    void joiningAnOpenConferenceOnlyRaisesIt();
    void privateConferenceSubscribesThenInvites();
    void ownLineShowsWhenTheServerRelaysIt();
    void invitationWaitsForAnAnswer();
    void alwaysAcceptOpensWithoutDialog();
    void acceptingRaisesAnOpenConference();
    void declineTellsInviterAndServer();
    void cancelInviteComparesNamesExactly();
    void preferenceToggleReachesSessionAndLaterWindows();
    void centerListsAndTheirUpdates();
    void replyWithoutItsWaitOnlyFillsTheBuffer();
    void closingAWindowUnsubscribes();
    void connectionLossEndsEveryWindow();
    void signOffClosesOpenWindowsAndInvitations();
    void awayAndBackReachMembers();
    void oversizedInputIsBounded();
};

void TestConferenceController::commandsReachTheWindowWhateverTheCase()
{
    CW w;
    QVERIFY(w.SignOnAsAnn());
    w.controller.JoinConference(QStringLiteral("Room"), QStringLiteral("Room (Public)"),
                                QString(), true);
    // The two spaces before the 1 are an empty password between the nickname and the public flag.
    // A private conference ends in 0 instead.
    QCOMPARE(w.Sent(1), QStringList{"CHATSUBSCRIBE server Room Ann  1"});
    // Header values arrive lower-cased; CHATANNOUNCE names the conference as the server has it.
    w.Dispatch(CW::Chat(QStringLiteral("CHATANNOUNCE"), QString(),
                        {QStringLiteral("room"), CW::kAnn, QStringLiteral("Ann"), CW::kBob,
                         QStringLiteral("Bob")}));
    w.Dispatch(CW::Chat(QStringLiteral("CHATADMIN"), QString(), {QStringLiteral("ROOM"), CW::kAnn}));
    // The command name is in lower case here as well, so neither its case nor that of the
    // conference name may keep it from the window opened as "Room".
    w.Dispatch(CW::Chat(QStringLiteral("chatmessage"), CW::kBob,
                        {QStringLiteral("room"), QStringLiteral("<b>hi")}));
    RecordedWindow* room = w.ui.Window(QStringLiteral("Room"));
    QVERIFY(room);
    // "Chat Flash" is on until the server says otherwise.
    QCOMPARE(room->view.Take().mid(6),
             (QStringList{"system 255,0,0: Ann (ann@example.com) joined the conference. . .",
                          "system 0,128,128: Bob (bob@example.com) joined the conference. . .",
                          "line Bob 15:04:05 0,128,128: <b>hi", "flash"}));
    // CHATADMIN named Ann's address, which is the user's own, so this window gains the
    // administrator's rights.
    QVERIFY(room->conference->IsAdministrator());
    // One sound for the message. The two join lines play nothing.
    QCOMPARE(w.h.m_sounds.m_listPlayed.size(), 1);
}

void TestConferenceController::commandForUnknownNameIsDropped()
{
    CW w;
    QVERIFY(w.SignOnAsAnn());
    w.controller.JoinConference(QStringLiteral("Room"), QStringLiteral("Room (Public)"),
                                QString(), true);
    RecordedWindow* room = w.ui.Window(QStringLiteral("Room"));
    // Clears the toggle rows from opening, so that an empty record below means none of the four
    // commands got through.
    room->view.Take();
    // CHATERROR is the one that matters most here: if it were given to the wrong window, it would
    // end a conference it does not name. None of the four opens a window or sends a reply either.
    for (const char* command : {"CHATANNOUNCE", "CHATMESSAGE", "CHATERROR", "CHATWAITFOR"})
        w.Dispatch(CW::Chat(QLatin1String(command), CW::kBob,
                            {QStringLiteral("Other"), CW::kBob, QStringLiteral("Bob")}));
    QCOMPARE(room->view.Take(), QStringList{});
    QVERIFY(!room->conference->IsDead());
    QCOMPARE(w.SentUntilMarker(), QStringList{"CHATSUBSCRIBE server Room Ann  1"});
}

void TestConferenceController::joiningAnOpenConferenceOnlyRaisesIt()
{
    CW w;
    QVERIFY(w.SignOnAsAnn());
    w.controller.OpenLobby();
    // Same name in another case and with another description. The open conference wins: it is
    // raised, keeps "Conference Center (Public)" and does not subscribe again.
    w.controller.JoinConference(QStringLiteral("conference center"), QStringLiteral("x"),
                                QString(), true);
    w.controller.OpenLobby();
    QCOMPARE(w.ui.m_listWindows.size(), std::size_t(1));
    QCOMPARE(w.ui.m_listWindows[0]->conference->Description(),
             QStringLiteral("Conference Center (Public)"));
    // Both entries carry the name the window was opened with, not the lower-case name passed to
    // the second call.
    QCOMPARE(w.ui.m_listRaised, (QStringList{"Conference Center", "Conference Center"}));
    QCOMPARE(w.SentUntilMarker(), QStringList{"CHATSUBSCRIBE server Conference Center Ann  1"});
}

void TestConferenceController::privateConferenceSubscribesThenInvites()
{
    CW w;
    QVERIFY(w.SignOnAsAnn());
    // Started from a contact: the invitation carries three parameters; the user is skipped.
    const QString name = w.controller.StartPrivateConference(
        {{QStringLiteral("ANN@example.com"), QStringLiteral("Ann")},
         {CW::kBob, QStringLiteral("Bob")}},
        QStringLiteral("Private Conference"), CConferenceController::InviteForm::WithoutPassword);
    QVERIFY(name.startsWith(CW::kAnn));
    // The address, the time (14 digits) and a number of one to five digits.
    QVERIFY(name.size() >= CW::kAnn.size() + 15 && name.size() <= CW::kAnn.size() + 19);
    CConference* conference = w.controller.FindConference(name);
    QVERIFY(conference);
    QCOMPARE(conference->Description(), QStringLiteral("Private Conference"));
    QVERIFY(!conference->IsPublic());
    // The subscription goes out before the invitation, so the conference has been asked for before
    // anybody is invited to it. The private conference has no password, hence the double space
    // before the 0.
    QCOMPARE(w.SentUntilMarker(),
             (QStringList{QStringLiteral("CHATSUBSCRIBE server %1 Ann  0").arg(name),
                          QStringLiteral("CHATWAITFOR server %1 bob@example.com Bob").arg(name),
                          QStringLiteral("CHATINVITE bob@example.com %1 Ann Private Conference")
                              .arg(name)}));

    // From a conference window's people list: all four parameters.
    conference->PrivateConferenceWith(CW::kCarol, QStringLiteral("Carol"));
    // SentUntilMarker() starts after the previous marker, so these three are the new conference's
    // own commands: subscribe, wait for Carol, invite Carol.
    const QStringList sent = w.SentUntilMarker();
    QCOMPARE(sent.size(), 3);
    QVERIFY(sent[2].startsWith(QLatin1String("CHATINVITE carol@example.com ")));
    // The closing space is the fourth parameter, an empty password. The invitation made from a
    // contact above stops after the description and has no such space.
    QVERIFY(sent[2].endsWith(QLatin1String(" Ann Private Conference ")));
}

void TestConferenceController::ownLineShowsWhenTheServerRelaysIt()
{
    CW w;
    QVERIFY(w.SignOnAsAnn());
    w.controller.JoinConference(QStringLiteral("Room"), QStringLiteral("Room"), QString(), true);
    RecordedWindow* room = w.ui.Window(QStringLiteral("Room"));
    // The user has to be listed before the relayed line arrives, because lines from people who are
    // not listed are dropped.
    w.Dispatch(CW::Chat(QStringLiteral("CHATANNOUNCE"), QString(),
                        {QStringLiteral("Room"), CW::kAnn, QStringLiteral("Ann")}));
    room->view.Take();
    ChatCharFormat format;
    format.m_bItalic = true;
    // The space after "hello" is cut before sending. The view stays empty at this point, since the
    // window waits for the server to send the line back.
    QVERIFY(room->conference->Send({{QStringLiteral("hello "), format}}));
    QCOMPARE(room->view.Take(), QStringList{});
    QCOMPARE(w.SentUntilMarker(),
             (QStringList{"CHATSUBSCRIBE server Room Ann  1", "CHATMESSAGE room <I>hello"}));
    // The relayed line comes with the user's own address and is treated like anyone else's: it is
    // shown in the colour of the row, red here, and flashes the window.
    w.Dispatch(CW::Chat(QStringLiteral("CHATMESSAGE"), CW::kAnn,
                        {QStringLiteral("room"), QStringLiteral("<I>hello")}));
    QCOMPARE(room->view.Take(), (QStringList{"line Ann 15:04:05 255,0,0: <I>hello", "flash"}));
}

void TestConferenceController::invitationWaitsForAnAnswer()
{
    CW w;
    QVERIFY(w.SignOnAsAnn());
    const QString sound = w.h.m_dir.filePath(QStringLiteral("invite.wav"));
    // Creates an empty file so that the path put into the settings exists. The temporary QFile
    // closes it at the end of the statement.
    QFile(sound).open(QIODevice::WriteOnly);
    w.h.m_pSettings->Set(SettingKey::ConfSound, sound);
    // No password parameter: it reads as empty.
    w.Dispatch(CW::Chat(QStringLiteral("CHATINVITE"), CW::kBob,
                        {QStringLiteral("Priv"), QStringLiteral("Bob"),
                         QStringLiteral("Private Conference")}));
    QCOMPARE(w.ui.m_listInvitations.size(), std::size_t(1));
    CConferenceInvitation& invitation = *w.ui.m_listInvitations[0];
    QCOMPARE(invitation.Data().m_strInviterEmail, CW::kBob);
    QCOMPARE(invitation.Data().m_strPassword, QString());
    QVERIFY(!invitation.AlwaysAcceptAtFirst());
    QCOMPARE(invitation.Question(),
             QStringLiteral("Would you like to conference with Bob(bob@example.com)?\n"
                            "Description: Private Conference"));
    // The invitation is now in three places: the controller's pending list, the set of pending
    // names and the open dialog. Accepting, declining, withdrawing and signing off each have to
    // clear it from there.
    QCOMPARE(w.controller.PendingInvitations().size(), 1);
    QCOMPARE(w.ui.m_setPending, QSet<QString>{"Priv"});
    QCOMPARE(w.h.m_sounds.m_listPlayed, QStringList{sound});

    // False is the answer to "always accept". It is stored as well, so the preference command with
    // 0 goes out before the subscription.
    invitation.Accept(false);
    // This destroys the invitation, so the reference taken above must not be used past here.
    w.ui.m_listInvitations.clear(); // the dialog closes
    QVERIFY(w.controller.PendingInvitations().isEmpty());
    QVERIFY(w.ui.m_setPending.isEmpty());
    CConference* opened = w.controller.FindConference(QStringLiteral("Priv"));
    QVERIFY(opened);
    QCOMPARE(opened->Description(), QStringLiteral("Private Conference"));
    QCOMPARE(w.SentUntilMarker(), (QStringList{"NEWLONGPREFS server Always Accept Chat 0",
                                               "CHATSUBSCRIBE server Priv Ann  0"}));
}

void TestConferenceController::alwaysAcceptOpensWithoutDialog()
{
    CW w;
    QVERIFY(w.SignOnAsAnn());
    w.h.Session().SetPref(LongPref::AlwaysAcceptChat, 1);
    // Sent() waits for the command but leaves it in the record, which is why the same line appears
    // again in the comparison at the end.
    QCOMPARE(w.Sent(1), QStringList{"NEWLONGPREFS server Always Accept Chat 1"});
    // This invitation carries a password, and it has to reach the subscription unchanged even
    // though no dialog was shown.
    w.Dispatch(CW::Chat(QStringLiteral("CHATINVITE"), CW::kBob,
                        {QStringLiteral("Priv"), QStringLiteral("Bob"), QStringLiteral("Desc"),
                         QStringLiteral("pw")}));
    QVERIFY(w.ui.m_listInvitations.empty());
    QVERIFY(w.ui.m_setPending.isEmpty());
    QVERIFY(w.controller.FindConference(QStringLiteral("Priv")));
    // The sound is played once even without a dialog, so the user still notices that a conference
    // was opened.
    QCOMPARE(w.h.m_sounds.m_listPlayed.size(), 1);
    QCOMPARE(w.SentUntilMarker(), (QStringList{"NEWLONGPREFS server Always Accept Chat 1",
                                               "CHATSUBSCRIBE server Priv Ann pw 0"}));
}

void TestConferenceController::acceptingRaisesAnOpenConference()
{
    CW w;
    QVERIFY(w.SignOnAsAnn());
    w.controller.JoinConference(QStringLiteral("Priv"), QStringLiteral("Priv (Private)"),
                                QStringLiteral("pw"), false);
    // "PRIV" differs from the open "Priv" only in case, so accepting it must lead to the window
    // that is already there.
    w.Dispatch(CW::Chat(QStringLiteral("CHATINVITE"), CW::kBob,
                        {QStringLiteral("PRIV"), QStringLiteral("Bob"), QStringLiteral("x"),
                         QString()}));
    w.ui.m_listInvitations[0]->Accept(true);
    QCOMPARE(w.ui.m_listWindows.size(), std::size_t(1));
    QCOMPARE(w.ui.m_listRaised, QStringList{"Priv"});
    // There is one subscription, from the first join. Accepting with true adds only the stored
    // preference, and the session has the new value too.
    QCOMPARE(w.SentUntilMarker(), (QStringList{"CHATSUBSCRIBE server Priv Ann pw 0",
                                               "NEWLONGPREFS server Always Accept Chat 1"}));
    QCOMPARE(w.h.Session().GetPref(LongPref::AlwaysAcceptChat), 1);
}

void TestConferenceController::declineTellsInviterAndServer()
{
    CW w;
    QVERIFY(w.SignOnAsAnn());
    w.Dispatch(CW::Chat(QStringLiteral("CHATINVITE"), CW::kBob,
                        {QStringLiteral("Priv"), QStringLiteral("Bob"), QStringLiteral("x")}));
    CConferenceInvitation& invitation = *w.ui.m_listInvitations[0];
    invitation.Decline();
    invitation.Decline(); // the dialog's close after "No" answers nothing more
    QVERIFY(w.ui.m_setPending.isEmpty());
    // The inviter gets the conference name, the user's address and nickname, and a ready sentence
    // to show. The server is then told to stop waiting for the user. The second Decline() adds
    // nothing to these two.
    QCOMPARE(w.SentUntilMarker(),
             (QStringList{"CHATDENYINVITE bob@example.com Priv ann@example.com Ann Ann "
                          "(ann@example.com) has denied your invitation.",
                          "CHATWAITFORCANCEL server Priv ann@example.com Ann"}));
    QVERIFY(!w.controller.FindConference(QStringLiteral("Priv")));
}

void TestConferenceController::cancelInviteComparesNamesExactly()
{
    CW w;
    QVERIFY(w.SignOnAsAnn());
    // Two invitations with the same name are both kept, each with its own dialog. Together with
    // Carol's that makes three.
    for (int i = 0; i < 2; ++i)
        w.Dispatch(CW::Chat(QStringLiteral("CHATINVITE"), CW::kBob,
                            {QStringLiteral("Priv"), QStringLiteral("Bob"), QStringLiteral("x")}));
    w.Dispatch(CW::Chat(QStringLiteral("CHATINVITE"), CW::kCarol,
                        {QStringLiteral("Other"), QStringLiteral("Carol"), QStringLiteral("y")}));
    QCOMPARE(w.controller.PendingInvitations().size(), 3);

    // Unlike commands for open windows, this match respects case, so "priv" withdraws nothing.
    w.Dispatch(CW::Chat(QStringLiteral("CHATCANCELINVITE"), CW::kBob, {QStringLiteral("priv")}));
    QCOMPARE(w.controller.PendingInvitations().size(), 3);
    // The exact name withdraws both of Bob's invitations at once, leaving 3 - 2 = 1. Their dialogs
    // close with them, and the name leaves the pending set.
    w.Dispatch(CW::Chat(QStringLiteral("CHATCANCELINVITE"), CW::kBob, {QStringLiteral("Priv")}));
    QCOMPARE(w.controller.PendingInvitations().size(), 1);
    QCOMPARE(w.ui.m_listInvitations.size(), std::size_t(1));
    QCOMPARE(w.ui.m_setPending, QSet<QString>{"Other"});
    // Withdrawn invitations send nothing.
    QCOMPARE(w.SentUntilMarker(), QStringList{});
}

void TestConferenceController::preferenceToggleReachesSessionAndLaterWindows()
{
    CW w;
    QVERIFY(w.SignOnAsAnn());
    w.controller.JoinConference(QStringLiteral("A"), QStringLiteral("A"), QString(), true);
    w.ui.Window(QStringLiteral("A"))->conference->Flip(ConferenceToggle::OnTop);
    // The flip went through the controller into the session, where the next window finds it when
    // it opens.
    QCOMPARE(w.h.Session().GetPref(LongPref::ChatOnTop), 1);
    w.controller.JoinConference(QStringLiteral("B"), QStringLiteral("B"), QString(), true);
    QVERIFY(w.ui.Window(QStringLiteral("B"))->conference->Toggle(ConferenceToggle::OnTop));
    // Window B starts with the toggle on but sends no preference of its own. Reading a preference
    // at opening must not store it again.
    QCOMPARE(w.SentUntilMarker(),
             (QStringList{"CHATSUBSCRIBE server A Ann  1", "NEWLONGPREFS server Chat OnTop 1",
                          "CHATSUBSCRIBE server B Ann  1"}));
}

void TestConferenceController::centerListsAndTheirUpdates()
{
    CW w;
    QVERIFY(w.SignOnAsAnn());
    // Ten strings describe two users, five each, with the nickname first and the address second.
    // They are given out of order so that the sorting shows.
    AnswerCenterRequests(w, {QStringLiteral("zeta"), QStringLiteral("Alpha")},
                         {QStringLiteral("Bob"), CW::kBob, QStringLiteral("1"), QStringLiteral("0"),
                          QStringLiteral("d"), QStringLiteral("amy"), QStringLiteral("amy@x"),
                          QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("d")});
    w.controller.OpenCenter();
    CConferenceCenter* center = w.controller.Center();
    QVERIFY(center);
    // The request is made and its reply taken in inside OpenCenter(), which waits, so the names
    // are there as soon as it returns.
    QCOMPARE(center->PublicNames(), (QStringList{"Alpha", "zeta"}));
    // The controller keeps the names in the order the server sent them. The center sorts its own
    // list and leaves this one as it is.
    QCOMPARE(w.controller.PublicConferenceNames(), (QStringList{"zeta", "Alpha"}));

    // Opening it again only raises it: the list is not asked for again.
    w.controller.OpenCenter();
    QCOMPARE(w.ui.m_nCenterRaised, 1);

    // Selecting a conference waits for a reply too, so the users can be checked directly
    // afterwards.
    center->Select(QStringLiteral("zeta"));
    QCOMPARE(center->Users().size(), 2);
    QCOMPARE(center->Users()[0].m_strNickname, QStringLiteral("amy"));
    QCOMPARE(center->Users()[1].m_strEmail, CW::kBob);

    w.Dispatch(CW::Chat(QStringLiteral("NEWPUBLICCHAT"), QString(), {QStringLiteral("Mid")}));
    // The repeated announcement must not add a second "Mid". Removing "zeta" then empties the user
    // list as well, because that is the conference being shown.
    w.Dispatch(CW::Chat(QStringLiteral("NEWPUBLICCHAT"), QString(), {QStringLiteral("Mid")}));
    w.Dispatch(CW::Chat(QStringLiteral("REMOVEPUBLICCHAT"), QString(), {QStringLiteral("zeta")}));
    QCOMPARE(center->PublicNames(), (QStringList{"Alpha", "Mid"}));
    QVERIFY(center->Users().isEmpty());

    // The center hands this to the controller, which opens a window and subscribes as for a direct
    // join, with an empty password and the public flag.
    center->Join(QStringLiteral("Mid"));
    QVERIFY(w.controller.FindConference(QStringLiteral("Mid")));
    QCOMPARE(w.SentUntilMarker(),
             (QStringList{"REQUESTPUBLICCHATS server", "REQUESTCHATUSERS server zeta",
                          "CHATSUBSCRIBE server Mid Ann  1"}));
    // One wait for the list of names and one for the users of "zeta". Raising the open center and
    // joining "Mid" need none.
    QCOMPARE(w.h.m_ui.m_nWaitDialogsRun, 2);
}

void TestConferenceController::replyWithoutItsWaitOnlyFillsTheBuffer()
{
    CW w;
    QVERIFY(w.SignOnAsAnn());
    // No request is waiting, as happens when a reply comes after its wait was given up. The
    // strings are stored as they are, even the single user field that makes no whole user, and no
    // wait dialog is closed.
    w.Dispatch(ServerPacket(QStringLiteral("PUBLICCHATS")).Str(QStringLiteral("late")).Take());
    w.Dispatch(ServerPacket(QStringLiteral("CHATUSERS")).Str(QStringLiteral("x")).Take());
    QCOMPARE(w.controller.PublicConferenceNames(), QStringList{"late"});
    QCOMPARE(w.controller.ConferenceUserFields(), QStringList{"x"});
    QCOMPARE(w.h.m_ui.m_nWaitDialogsClosed, 0);
}

void TestConferenceController::closingAWindowUnsubscribes()
{
    CW w;
    QVERIFY(w.SignOnAsAnn());
    w.controller.JoinConference(QStringLiteral("A"), QStringLiteral("A"), QString(), true);
    w.controller.JoinConference(QStringLiteral("B"), QStringLiteral("B"), QString(), true);
    // A dead window still leaves the conference when it closes.
    w.Dispatch(CW::Chat(QStringLiteral("CHATERROR"), QString(),
                        {QStringLiteral("b"), QStringLiteral("You were punted")}));
    QVERIFY(!w.controller.FindConference(QStringLiteral("B")));
    QCOMPARE(w.ui.Window(QStringLiteral("B"))->view.Take().last(), QStringLiteral("ended"));
    // Closing the windows destroys the conferences. That sends one CHATUNSUBSCRIBE each, the ended
    // B included, and takes A out of the registry.
    w.ui.m_listWindows.clear();
    QVERIFY(w.controller.Conferences().IsEmpty());
    QCOMPARE(w.SentUntilMarker(),
             (QStringList{"CHATSUBSCRIBE server A Ann  1", "CHATSUBSCRIBE server B Ann  1",
                          "CHATUNSUBSCRIBE server A", "CHATUNSUBSCRIBE server B"}));
}

void TestConferenceController::connectionLossEndsEveryWindow()
{
    CW w;
    QVERIFY(w.SignOnAsAnn());
    // Empty lists are enough here. Without some reply, the wait inside OpenCenter() would not get
    // its answer.
    AnswerCenterRequests(w, {}, {});
    w.controller.JoinConference(QStringLiteral("A"), QStringLiteral("A"), QString(), true);
    w.controller.OpenCenter();
    QVERIFY(w.ui.m_pCenter);
    w.ui.Window(QStringLiteral("A"))->view.Take();
    w.server.CloseAll();
    // The client learns of the closed connection through its event loop, so the test has to let
    // events run, for up to ten seconds, before it looks at the windows.
    QTRY_VERIFY_WITH_TIMEOUT(w.h.Session().IsReconnecting(), 10000);
    QCOMPARE(w.ui.Window(QStringLiteral("A"))->view.Take(),
             (QStringList{"system grey: Your connection has been lost!", "ended"}));
    QVERIFY(w.controller.Conferences().IsEmpty());
    // The center has nothing to list without a connection, so it is closed and the controller's
    // pointer to it is cleared. A conference window is kept, with its transcript, but leaves the
    // registry.
    QVERIFY(!w.ui.m_pCenter);
    QVERIFY(!w.controller.Center());
    // The dead window stays until the user closes it.
    QCOMPARE(w.ui.m_listWindows.size(), std::size_t(1));
}

void TestConferenceController::signOffClosesOpenWindowsAndInvitations()
{
    CW w;
    QVERIFY(w.SignOnAsAnn());
    w.controller.JoinConference(QStringLiteral("A"), QStringLiteral("A"), QString(), true);
    w.controller.JoinConference(QStringLiteral("Dead"), QStringLiteral("D"), QString(), true);
    // Ends this conference before signing off, so that the test has one live window, one dead
    // window and one open invitation.
    w.Dispatch(CW::Chat(QStringLiteral("CHATERROR"), QString(),
                        {QStringLiteral("dead"), QStringLiteral("Refused")}));
    w.Dispatch(CW::Chat(QStringLiteral("CHATINVITE"), CW::kBob,
                        {QStringLiteral("Priv"), QStringLiteral("Bob"), QStringLiteral("x")}));
    // Two subscriptions and nothing else: neither the error nor the arriving invitation made the
    // client send anything.
    QCOMPARE(w.SentUntilMarker().size(), 2);

    w.h.Session().LogOff();
    // Signing off closes the live window "A". The dead one is no longer registered, so it stays
    // for the user to close. The unanswered invitation goes away together with its dialog and its
    // pending name.
    QCOMPARE(w.ui.m_listWindows.size(), std::size_t(1));
    QVERIFY(w.ui.Window(QStringLiteral("Dead")));
    QVERIFY(w.ui.m_listInvitations.empty());
    QVERIFY(w.ui.m_setPending.isEmpty());
    QVERIFY(w.controller.PendingInvitations().isEmpty());
    QVERIFY(w.controller.Conferences().IsEmpty());
}

void TestConferenceController::awayAndBackReachMembers()
{
    CW w;
    QVERIFY(w.SignOnAsAnn());
    w.controller.JoinConference(QStringLiteral("A"), QStringLiteral("A"), QString(), true);
    w.Dispatch(CW::Chat(QStringLiteral("CHATANNOUNCE"), QString(),
                        {QStringLiteral("A"), CW::kBob, QStringLiteral("Bob")}));
    RecordedWindow* a = w.ui.Window(QStringLiteral("A"));
    a->view.Take();
    // AWAY and BACK name a person and no conference, so the controller has to offer them to the
    // open windows, and each window decides by its own list of people.
    w.Dispatch(CW::FromUser(QStringLiteral("AWAY"), CW::kBob, {QStringLiteral("out")}));
    w.Dispatch(CW::FromUser(QStringLiteral("BACK"), CW::kBob));
    // Carol is in no open conference, so her notice leaves no line.
    w.Dispatch(CW::FromUser(QStringLiteral("AWAY"), CW::kCarol, {QStringLiteral("out")}));
    QCOMPARE(a->view.Take(),
             (QStringList{"system 0,128,255: Bob (bob@example.com) is away. . .",
                          "system 0,128,255: Bob (bob@example.com) is back. . ."}));
}

void TestConferenceController::oversizedInputIsBounded()
{
    CW w;
    QVERIFY(w.SignOnAsAnn());
    w.controller.JoinConference(QStringLiteral("A"), QStringLiteral("A"), QString(), true);
    RecordedWindow* a = w.ui.Window(QStringLiteral("A"));
    // More members than a window lists: the rest are not followed.
    QStringList pairs{QStringLiteral("A")};
    // Five hundred people more than a window may hold, sent in one command. The list must stop
    // exactly at the limit.
    for (int i = 0; i < PeerLimit::kConferencePeople + 500; ++i)
        pairs << QStringLiteral("u%1@example.com").arg(i) << QStringLiteral("u%1").arg(i);
    w.Dispatch(CW::Chat(QStringLiteral("CHATANNOUNCE"), QString(), pairs));
    QCOMPARE(a->conference->People().Count(), PeerLimit::kConferencePeople);
    // The limit also holds for somebody who is only invited: the list is full, so Carol gets no
    // row.
    w.Dispatch(CW::Chat(QStringLiteral("CHATWAITFOR"), CW::kBob,
                        {QStringLiteral("A"), CW::kCarol, QStringLiteral("Carol")}));
    QVERIFY(!a->conference->People().Contains(CW::kCarol));
    a->view.Take();

    // A line far longer than a transcript shows, and a nickname longer than a name.
    w.Dispatch(CW::Chat(QStringLiteral("CHATMESSAGE"), QStringLiteral("u0@example.com"),
                        {QStringLiteral("A"), QString(20000, QLatin1Char('x'))}));
    const QStringList shown = a->view.Take();
    QCOMPARE(shown.size(), 2); // the line and the flash
    QVERIFY(shown[0].endsWith(ShortenedMark()));
    // The spare 100 characters leave room for what the record puts around the text: the nickname,
    // time, colour and the mark that shows it was shortened.
    QVERIFY(shown[0].size() < PeerLimit::kMessageShown + 100);

    // The center's lists stop at their bounds too.
    QStringList many;
    for (int i = 0; i < PeerLimit::kPublicConferences + 10; ++i)
        many << QStringLiteral("c%1").arg(i);
    ServerPacket publicChats(QStringLiteral("PUBLICCHATS"));
    for (const QString& name : many)
        publicChats.Str(name);
    // Sent without a request, so this checks the bound where the reply is stored. Ten names too
    // many arrive and the surplus is left out.
    w.Dispatch(publicChats.Take());
    QCOMPARE(w.controller.PublicConferenceNames().size(), PeerLimit::kPublicConferences);
}

// Starts a QCoreApplication with no window system. Its event loop is enough for the loopback
// connection, and the windows are recorders.
QTEST_GUILESS_MAIN(TestConferenceController)
#include "tst_conference_controller.moc"
