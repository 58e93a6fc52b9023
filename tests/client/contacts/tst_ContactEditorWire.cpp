// The contact list editor and the group exchange on a signed-on session against the fake
// server: the batch after OK and in the modes that commit at once, the name check with both
// kinds of answer and a late one, the nickname update, SENDGROUP out and every way of taking a
// group in.

#include "MessagingWire.h"
#include "ScriptedEditorUi.h"

#include "contacts/commands/NicknameUpdate.h"
#include "contacts/editor/ContactEditor.h"
#include "contacts/editor/ContactEditorController.h"

#include <QtTest>

namespace {

// Registered in the fake server's table but not among the contacts at the start, so it serves as
// the stranger in most tests below.
const QString kZed = QStringLiteral("zed@example.com");

// A signed-on session with the editor's controller and the nickname update attached. The order of
// the members counts: the controller takes a reference to ui, so ui has to be constructed before
// it and destroyed after it.
struct EditorWire : SignedOnSession
{
    ScriptedEditorUi ui;
    CContactEditorController controller{h.Session(), h.m_contacts, ui};
    CNicknameUpdate nicknames{h.Session(), h.m_contacts};

    // The fake server answers every edit with NEXTPREF and CHECKNAME from a table.
    void AnswerLikeTheServer()
    {
        // The five edit commands each get one NEXTPREF, CHECKNAME gets its result from the table,
        // and any other command stays unanswered because reply remains null. The lambda holds
        // this, so the fixture must stay where it is while the connection lives.
        QObject::connect(&server, &FakeServer::packetReceived, &server, [this](int index) {
            const Packet* in = server.PacketAt(index);
            const QString command = in->m_strCommand.toUpper();
            std::shared_ptr<Packet> reply;
            static const QStringList edits = {"DELETEGROUPS", "ADDGROUPS", "DELETENAMES",
                                              "ADDNAMES", "CHANGENAMES"};
            if (edits.contains(command)) {
                reply = ServerPacket(QStringLiteral("NEXTPREF")).Take();
            } else if (command == QStringLiteral("CHECKNAME")) {
                // While the counter is above zero a check is swallowed: its address is noted and
                // no reply goes out. That leaves the client waiting, which is what the test of the
                // late answer needs.
                if (m_nSilentChecks > 0) {
                    --m_nSilentChecks;
                    m_listLateAnswers << in->GetStringAtIndex(0);
                    return;
                }
                reply = CheckAnswer(in->GetStringAtIndex(0));
            }
            // The answer is queued and not sent from inside the signal, so the server is done with
            // the packet it just received before it writes. The shared pointer is copied into the
            // lambda and keeps the reply alive until then.
            if (reply)
                QMetaObject::invokeMethod(
                    &server, [this, reply] { server.Send(*reply); }, Qt::QueuedConnection);
        });
    }
    // The result has three strings: the status, an empty one and the nickname. For an address that
    // is not in the table the nickname is empty as well; zed gives FOUND, an empty string and
    // "Zedd".
    std::shared_ptr<Packet> CheckAnswer(const QString& email) const
    {
        const bool found = m_registered.contains(email);
        return ServerPacket(QStringLiteral("CHECKNAMERESULT"))
            .Str(found ? QStringLiteral("FOUND") : QStringLiteral("NOTFOUND"))
            .Str(QString())
            .Str(m_registered.value(email))
            .Take();
    }
    // Lets the user cancel the next wait dialog as soon as it is up.
    void CancelNextWait()
    {
        // A timer of zero fires only when an event loop runs, and the next one to run is that of
        // the wait dialog. So this must be called before the blocking call it is to end; if no
        // wait is up when it fires, it does nothing.
        QTimer::singleShot(0, &server, [this] {
            if (h.m_ui.m_pWaitLoop)
                h.m_ui.m_pWaitLoop->quit();
        });
    }

    QHash<QString, QString> m_registered{{kZed, QStringLiteral("Zedd")}};
    int m_nSilentChecks = 0;
    QStringList m_listLateAnswers;
};

// What an edit without changes sends: the five commands with their receiver and no parameters.
// Compared with the first five packets of a commit, or with those after a CHECKNAME.
const QStringList kNothingChanged = {"DELETEGROUPS server", "ADDGROUPS server",
                                     "DELETENAMES server", "ADDNAMES server", "CHANGENAMES server"};

} // namespace

class TestContactEditorWire : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Packet::SetVersion(QStringLiteral("3.00")); }

    void okSendsTheFiveMessagesInOrder()
    {
        EditorWire w;
        QVERIFY(w.SignOn());
        w.AnswerLikeTheServer();
        // The callback plays the user inside the editor window; returning true stands for OK and
        // false for Cancel. After the rename the following calls have to use "Pals", because the
        // editor no longer knows a group "Friends".
        w.ui.m_fnEditor = [](CContactEditor& editor, IContactEditorHost&) {
            editor.RenameGroup(QStringLiteral("Friends"), QStringLiteral("Pals"));
            editor.SetNickname(QStringLiteral("Pals"), SignedOnSession::kBob,
                               QStringLiteral("Bobby"));
            editor.AddGroup(QStringLiteral("Work"));
            editor.AddName(QStringLiteral("Work"), kZed, QStringLiteral("Zedd"));
            return true;
        };
        w.controller.OpenContactListEditor(CContactEditorController::EditorMode::Normal);

        // Six packets: the five of the batch and the request for the online state. In ADDGROUPS
        // each group is followed by a 1, and in DELETENAMES each address by the group it leaves,
        // which is the old name "Friends" for both members.
        const QStringList sent = w.Sent(6);
        QCOMPARE(sent.mid(0, 5),
                 QStringList({"DELETEGROUPS server Friends", "ADDGROUPS server Pals 1 Work 1",
                              "DELETENAMES server bob@example.com Friends carol@example.com "
                              "Friends",
                              // The rename came first: ADDNAMES carries the name it had, and
                              // CHANGENAMES, which follows, the new one.
                              "ADDNAMES server bob@example.com Bob Pals carol@example.com "
                              "Carol Pals zed@example.com Zedd Work",
                              "CHANGENAMES server bob@example.com Bobby Pals"}));
        // The online state of every contact, the new ones too, is asked for after the batch.
        QCOMPARE(sent[5], QStringLiteral("REQUESTLOGGEDON server bob@example.com "
                                         "carol@example.com zed@example.com"));
        // One wait dialog covers the whole batch, not one for each message, and it is closed again
        // once the server has answered.
        QCOMPARE(w.h.m_ui.m_nWaitDialogsRun, 1);
        QCOMPARE(w.h.m_ui.m_nWaitDialogsClosed, 1);
        // The contact list itself has changed too: the editor worked on a copy, and only OK
        // carries the result over. The group's old name is gone from it.
        QVERIFY(w.h.m_contacts.FindContact(kZed, QStringLiteral("Work")));
        QVERIFY(!w.h.m_contacts.FindGroup(QStringLiteral("Friends")));

        // Cancel: the model and the server stay as they are.
        w.ui.m_fnEditor = [](CContactEditor& editor, IContactEditorHost&) {
            editor.DeleteGroup(QStringLiteral("Pals"));
            return false;
        };
        w.controller.OpenContactListEditor(CContactEditorController::EditorMode::Normal);
        QVERIFY(w.h.m_contacts.FindGroup(QStringLiteral("Pals")));
        // Everything the server has received was already read by Sent, so the cancelled edit added
        // no packet.
        QCOMPARE(w.server.PacketCount(), w.m_nSeen);
    }

    void signedOffAsksToSignOn()
    {
        // No server is needed here: the recording session only counts what it is asked and keeps
        // what it is told to send. Neither the editor window nor a packet may appear while signed
        // off.
        RecordingSessionLink session;
        session.m_bSignedOn = false;
        CContactList contacts;
        ScriptedEditorUi ui;
        CContactEditorController controller(session, contacts, ui);
        controller.OpenContactListEditor(CContactEditorController::EditorMode::Normal);
        QCOMPARE(session.m_nSignOnAsked, 1);
        QCOMPARE(ui.m_nEditors, 0);
        QVERIFY(session.m_listSent.isEmpty());
        // While the connection is being regained the sign-on is already under way.
        session.m_bReconnecting = true;
        controller.OpenContactListEditor(CContactEditorController::EditorMode::Find);
        // Still 1, from the first call. The second attempt neither asks for another sign-on nor
        // opens the find window.
        QCOMPARE(session.m_nSignOnAsked, 1);
        QCOMPARE(ui.m_nFinds, 0);
    }

    void modesThatCommitAtOnce()
    {
        EditorWire w;
        QVERIFY(w.SignOn());
        w.AnswerLikeTheServer();
        using Mode = CContactEditorController::EditorMode;

        // The find window closed without adding, and the group choice cancelled: the batch
        // still goes out, empty.
        w.controller.OpenContactListEditor(Mode::Find);
        QCOMPARE(w.ui.m_nFinds, 1);
        // These modes have no OK to press, so the commit follows whatever the user did. The sixth
        // packet, left out of the comparison, is the request for the online state.
        QCOMPARE(w.Sent(6).mid(0, 5), kNothingChanged);
        w.controller.OpenContactListEditor(Mode::AddAddress, kZed);
        // No group is set in the script yet, so the choice counts as cancelled. The name check
        // comes only after a group has been chosen, which is why six packets follow here and seven
        // in the next case.
        QCOMPARE(w.ui.m_nGroupChoices, 1);
        QStringList sent = w.Sent(6);
        QCOMPARE(sent.mid(0, 5), kNothingChanged);
        QVERIFY(sent[5].startsWith(QStringLiteral("REQUESTLOGGEDON")));

        // One address into a group: its registered nickname comes with the name check.
        w.ui.m_chosenGroup = QStringLiteral("Friends");
        w.controller.OpenContactListEditor(Mode::AddAddress, kZed);
        sent = w.Sent(7);
        QCOMPARE(sent[0], QStringLiteral("CHECKNAME server zed@example.com"));
        // CHECKNAME comes first and shifts the batch by one place: ADDNAMES is the fourth of the
        // five messages and so has index 4. The nickname "Zedd" was not given by the caller and
        // can only come from the server's answer.
        QCOMPARE(sent[4], QStringLiteral("ADDNAMES server zed@example.com Zedd Friends"));
        QCOMPARE(w.h.m_contacts.FindContact(kZed, QStringLiteral("Friends"))->m_strNickname,
                 QStringLiteral("Zedd"));

        // Again: the group holds it already.
        w.controller.OpenContactListEditor(Mode::AddAddress, kZed);
        QCOMPARE(w.ui.m_listAsked.last(), QStringLiteral("You have already added this name."));
        // The check is sent again before the duplicate is noticed, so there are seven packets once
        // more, with an empty batch after the first.
        QCOMPARE(w.Sent(7).mid(1, 5), kNothingChanged);

        // A user found in the find window joins the group chosen there.
        w.ui.m_fnFind = [](IEditorBinding& editor) {
            // The script still holds "Friends" from the step above, so the optional has a value
            // and may be dereferenced.
            const std::optional<QString> group = editor.ChooseGroup();
            editor.AddFound(*group, {{QStringLiteral("new@example.com"), QStringLiteral("New")}});
        };
        w.controller.OpenContactListEditor(Mode::Find);
        // Six packets and ADDNAMES at index 3: a user from the find window brings the nickname
        // along, and no CHECKNAME is sent.
        QCOMPARE(w.Sent(6)[3], QStringLiteral("ADDNAMES server new@example.com New Friends"));
    }

    void nameCheckAnswers()
    {
        EditorWire w;
        QVERIFY(w.SignOn());
        w.AnswerLikeTheServer();
        // In the result the first flag says that the user gave up, the second that the address is
        // registered. Without a registration the nickname is the part before the @, here
        // "new.one".
        QCOMPARE(w.controller.CheckName(QStringLiteral("new.one@example.com")),
                 (NameCheckResult{false, false, "new.one"}));
        // Last a registered one: the late answer below is told apart by its status.
        QCOMPARE(w.controller.CheckName(kZed), (NameCheckResult{false, true, "Zedd"}));
        QCOMPARE(w.Sent(2), QStringList({"CHECKNAME server new.one@example.com",
                                         "CHECKNAME server zed@example.com"}));

        // The user gives up on a check; its answer comes late, just before the next one's,
        // and must not pass for it.
        w.m_nSilentChecks = 1;
        // Has to come before CheckName, which blocks in its wait until an answer arrives or the
        // wait is ended.
        w.CancelNextWait();
        QCOMPARE(w.controller.CheckName(QStringLiteral("slow@example.com")),
                 (NameCheckResult{true, false, ""}));
        // The server has it (and keeps its answer back) before it hears the next one.
        QCOMPARE(w.Sent(1), QStringList{"CHECKNAME server slow@example.com"});
        QCOMPARE(w.m_listLateAnswers, QStringList{"slow@example.com"});
        // Takes away the automatic answers, so that the handlers below alone decide what is sent
        // and when. Left connected, the table would answer the next check as well and blur the
        // order.
        QObject::disconnect(&w.server, &FakeServer::packetReceived, &w.server, nullptr);
        // The real answer follows only once the late one has been taken in.
        QTimer follow;
        follow.setInterval(5);
        QObject::connect(&follow, &QTimer::timeout, &w.server, [&] {
            if (w.controller.LastNameCheck()->m_strStatus != QStringLiteral("NOTFOUND"))
                return;
            follow.stop();
            w.server.Send(*w.CheckAnswer(kZed));
        });
        // On the next CHECKNAME the old answer goes out first and the timer starts to look for its
        // arrival. The client is thus waiting for zed when a result for another address comes in.
        QObject::connect(&w.server, &FakeServer::packetReceived, &w.server, [&](int index) {
            if (w.server.PacketAt(index)->m_strCommand.toUpper() != QStringLiteral("CHECKNAME"))
                return;
            w.server.Send(*w.CheckAnswer(QStringLiteral("slow@example.com")));
            follow.start();
        });
        // Had the late NOTFOUND been taken for this check, the second flag would be false. The
        // expected result shows that the wait went on until zed's own answer.
        QCOMPARE(w.controller.CheckName(kZed), (NameCheckResult{false, true, "Zedd"}));
        QCOMPARE(w.controller.LastNameCheck()->m_strNickname, QStringLiteral("Zedd"));
    }

    void nicknameUpdateRenamesEverywhere()
    {
        EditorWire w;
        QVERIFY(w.SignOn());
        w.h.m_contacts.AddGroup(QStringLiteral("Work"), true);
        // Bob is now in two groups under two nicknames, "Bob" and "B.", and the update has to
        // replace both.
        w.h.m_contacts.AddContact(QStringLiteral("Work"), SignedOnSession::kBob,
                                  QStringLiteral("B."));
        w.Dispatch(ServerPacket(QStringLiteral("CHANGENICKNAME"))
                       .Str(SignedOnSession::kBob)
                       .Str(QStringLiteral("Robert"))
                       .Take());
        w.Dispatch(ServerPacket(QStringLiteral("CHANGENICKNAME"))
                       .Str(kZed)
                       .Str(QStringLiteral("Zedd"))
                       .Take());
        // One packet carries all entries of an address, each as address, nickname and group. For
        // an address that is not in the list a CHANGENAMES still goes out, with nothing in it.
        QCOMPARE(w.Sent(2), QStringList({"CHANGENAMES server bob@example.com Robert Friends "
                                         "bob@example.com Robert Work",
                                         "CHANGENAMES server"}));
        for (const ContactEntry* entry : w.h.m_contacts.EntriesOf(SignedOnSession::kBob))
            QCOMPARE(entry->m_strNickname, QStringLiteral("Robert"));
    }

    void sendGroupToTwoRecipients()
    {
        EditorWire w;
        QVERIFY(w.SignOn());
        const QString dave = QStringLiteral("dave@example.com");
        w.h.m_contacts.AddGroup(QStringLiteral("Work"), true);
        w.h.m_contacts.AddContact(QStringLiteral("Work"), dave, QStringLiteral("Dave"));
        w.h.m_contacts.AddContact(QStringLiteral("Friends"), dave, QStringLiteral("Dave"));
        w.h.m_contacts.SetContactOnline(dave, false);
        // Taken after dave has joined, so the snapshot has three members: bob, carol and dave. All
        // three sends below use the same one, and the changes made in the window must not reach
        // it.
        const GroupSnapshot friends =
            w.h.m_contacts.GetGroupSnapshot(w.h.m_contacts.FindGroup(QStringLiteral("Friends")));

        // OK with nobody chosen asks again; then two recipients.
        w.ui.m_listRecipientTries = {{}, {SignedOnSession::kBob, dave}};
        w.ui.m_listAnswers = {true};
        w.controller.SendGroup(friends);
        // Dave is in two groups but offered once. Carol is a member of the group that is sent, yet
        // not among those who can receive it.
        QCOMPARE(w.ui.m_listOnline, QStringList({SignedOnSession::kBob, dave}));
        QCOMPARE(w.ui.m_listAsked, QStringList{"You must select someone to send the group to."
                                               "\n\nWould you like to try again?"});
        // The part that is the same for every recipient: the group's name and then address and
        // nickname of each member. It starts with a blank because it is appended to the
        // recipient's address.
        const QString params =
            QStringLiteral(" Friends bob@example.com Bob carol@example.com Carol dave@example.com "
                           "Dave");
        // Each recipient gets a packet of their own, in the order chosen. Bob and dave receive the
        // full group, themselves included.
        QCOMPARE(w.Sent(2), QStringList({"SENDGROUP bob@example.com" + params,
                                         "SENDGROUP dave@example.com" + params}));

        // Renamed, one member left out; an empty name asked about, and given up.
        w.ui.m_listRecipientTries = {{dave}};
        w.ui.m_strSendName = QStringLiteral("Mates");
        // The scripted window leaves out this many members from the top, here bob, so carol and
        // dave remain in the packet.
        w.ui.m_nSkipMembers = 1;
        w.controller.SendGroup(friends);
        QCOMPARE(w.Sent(1), QStringList({"SENDGROUP dave@example.com Mates carol@example.com "
                                         "Carol dave@example.com Dave"}));
        w.ui.m_strSendName = QString();
        // Answering no to the question about the empty name ends the whole send, and no SENDGROUP
        // goes out.
        w.ui.m_listAnswers = {false};
        w.controller.SendGroup(friends);
        QCOMPARE(w.ui.m_listAsked.last(),
                 QStringLiteral("You must have a Group Name.\n\nWould you like to try again?"));
        QCOMPARE(w.server.PacketCount(), w.m_nSeen);
    }

    void receivePaths_data()
    {
        // The answers are used in order: the first is for the offer itself, and a second is needed
        // only where the name typed is empty or already taken. The column "sent" leaves out the
        // request for the online state, which the test removes before comparing.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("names"); // typed before each OK; none left: Cancel
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("group"); // where the members end up ("" for nowhere)

        const QString added = QStringLiteral("Auto-Confirmation: I have added the \"Pals\" group.");
        const QString refused =
            QStringLiteral("Auto-Confirmation: I did not add the \"Pals\" group.");
        const QString names = QStringLiteral("%1 server x@example.com Xi %2 y@example.com Yo %2");
        QTest::newRow("accept") << SignedOnSession::kBob << QList<bool>{true} << QStringList{"Pals"}
                                << QStringList{"MESSAGE bob@example.com " + added,
                                               "ADDGROUPS server Pals 1",
                                               names.arg("ADDNAMES", "Pals")}
                                << "Pals";
        QTest::newRow("renamed: the confirmation names the group as received")
            << kZed << QList<bool>{true} << QStringList{"Family"}
            << QStringList{"MESSAGE zed@example.com " + added, "ADDGROUPS server Family 1",
                           names.arg("ADDNAMES", "Family")}
            << "Family";
        // The second yes agrees to the merge. "Friends" exists already, and ADDGROUPS is sent for
        // it all the same.
        QTest::newRow("merged into a group of that name")
            << kZed << QList<bool>{true, true} << QStringList{"Friends"}
            << QStringList{"MESSAGE zed@example.com " + added, "ADDGROUPS server Friends 1",
                           names.arg("ADDNAMES", "Friends")}
            << "Friends";
        // Saying no to the merge sends nothing at all, not even the message of refusal. The same
        // goes for a no after an empty name. Only declining the offer or cancelling the window
        // tells the sender.
        QTest::newRow("not merged")
            << kZed << QList<bool>{true, false} << QStringList{"Friends"} << QStringList() << "";
        QTest::newRow("refused") << kZed << QList<bool>{false} << QStringList()
                                 << QStringList{"MESSAGE zed@example.com " + refused} << "";
        // The offer is accepted, but no name is scripted, so the window is cancelled. To the
        // sender this looks the same as a refusal.
        QTest::newRow("cancelled") << kZed << QList<bool>{true} << QStringList()
                                   << QStringList{"MESSAGE zed@example.com " + refused} << "";
        QTest::newRow("empty name, then No")
            << kZed << QList<bool>{true, false} << QStringList{""} << QStringList() << "";
        QTest::newRow("empty name, then a name")
            << kZed << QList<bool>{true, true} << QStringList{"", "Pals"}
            << QStringList{"MESSAGE zed@example.com " + added, "ADDGROUPS server Pals 1",
                           names.arg("ADDNAMES", "Pals")}
            << "Pals";
    }

    void receivePaths()
    {
        QFETCH(QString, from);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, names);
        QFETCH(QStringList, sent);
        QFETCH(QString, group);
        EditorWire w;
        QVERIFY(w.SignOn());
        w.AnswerLikeTheServer();
        w.ui.m_listAnswers = answers;
        w.ui.m_listReceiveTries = names;
        w.Dispatch(
            SignedOnSession::FromUser(QStringLiteral("SENDGROUP"), from,
                                      {"Pals", "x@example.com", "Xi", "y@example.com", "Yo"}));
        // The question waits until the packet has been handled.
        QVERIFY(w.ui.m_listAsked.isEmpty());
        QTRY_VERIFY(!w.ui.m_listAsked.isEmpty());
        // The wording depends on whether the sender is a contact: bob appears with his nickname
        // and address, zed with the address alone. The two texts also differ in the full stop
        // after the group's name.
        QCOMPARE(w.ui.m_listAsked.first(),
                 from == SignedOnSession::kBob
                     ? QStringLiteral("Bob (bob@example.com) is sending you\na group called "
                                      "Pals\n\nDo you want to accept it?")
                     : QStringLiteral("zed@example.com is sending you\na group called Pals.\n\n"
                                      "Do you want to accept it?"));
        // The receive window opens once if the offer was accepted and not at all if it was
        // declined, also when an empty name makes it ask again.
        QCOMPARE(w.ui.m_listReceived.size(), answers.first() ? 1 : 0);

        // If the members were taken in, one packet more than the row lists is expected: the
        // request for their online state.
        QStringList out = w.Sent(sent.size() + (group.isEmpty() ? 0 : 1));
        // The message id is the client's own; the rest is exact.
        static const QRegularExpression id(QStringLiteral("^(MESSAGE \\S+) \\d{15,19}  "));
        for (QString& line : out) {
            QVERIFY2(!line.startsWith(QStringLiteral("MESSAGE ")) || id.match(line).hasMatch(),
                     qPrintable(line));
            line.replace(id, QStringLiteral("\\1 "));
        }
        if (!group.isEmpty()) {
            QVERIFY(out.last().startsWith(QStringLiteral("REQUESTLOGGEDON")));
            out.removeLast();
        }
        QCOMPARE(out, sent);
        // Nothing may follow the expected packets. This matters most for the rows that expect
        // none.
        QCOMPARE(w.server.PacketCount(), w.m_nSeen);
        for (const char* member : {"x@example.com", "y@example.com"})
            QCOMPARE(bool(w.h.m_contacts.FindContact(QString::fromLatin1(member), group)),
                     !group.isEmpty());
    }
};

// The windows are all scripted, so the tests run on a QCoreApplication, which still gives the
// event loop that the sockets and timers need.
QTEST_GUILESS_MAIN(TestContactEditorWire)
#include "tst_ContactEditorWire.moc"
