// The contact commands without a screen: which row menu opens, its enabled items, and what
// every command sends, changes and hands over.

#include "ContactFixtures.h"

#include "core/SettingsStore.h"

#include <QTemporaryDir>
#include <QTest>

// Lets a RowMenu travel in a QVariant, which the test table's column needs. It has to stand
// outside any namespace and before the first use.
Q_DECLARE_METATYPE(RowMenu)

namespace {

// The starting list of most tests: Ann online in Friends, Bob offline in both groups under two
// nicknames, and the user's own entry online in Work. The exact packet comparisons below rely on
// this setup leaving nothing in m_listSent.
struct World : ContactWorld
{
    World()
    {
        Group("Friends");
        Group("Work");
        Contact("Friends", "ann@example.com", "Ann", true);
        Contact("Friends", "bob@example.com", "Bob");
        // The same address with another nickname, so a test can tell which row a command worked
        // on.
        Contact("Work", "bob@example.com", "Bobby");
        Contact("Work", "me@example.com", "Me", true);
        // Built last, once the list is filled. Being a member of the derived struct, it is also
        // destroyed before the list, session and windows it works with.
        m_pCommands = std::make_unique<CContactCommands>(m_list, m_session, m_ui, m_browser);
    }
    // The row has to exist: Entry returns null for an unknown pair, and it is dereferenced here.
    ContactRef Ref(const QString& email, const QString& group) const
    {
        return ContactRef::Of(*Entry(email, group));
    }
    std::unique_ptr<CContactCommands> m_pCommands;
};

// One character per command in the order of kRowCommands, so a whole menu compares as one string.
// A change of that order changes each expected string in the table.
QString Row(RowMenu menu)
{
    QString out;
    for (RowCommand c : kRowCommands)
        out += ContactCommands::RowItemEnabled(menu, c) ? u'1' : u'0';
    return out;
}

} // namespace

// Qt Test runs the private slots in order of declaration, and enabledTable once per row of
// enabledTable_data. Tests that need a list build their own World, so no block, removal or packet
// carries over to the next test.
class TestContactCommands : public QObject
{
    Q_OBJECT

private slots:
    void enabledTable_data()
    {
        QTest::addColumn<RowMenu>("menu");
        // Send Message, Send File, Send Email, View Log, View Info, Update Nickname, Block,
        // Remove User, Conference
        QTest::addColumn<QString>("enabled");
        QTest::newRow("online") << RowMenu::Online << "111111111";
        // The zeros are the second and last places: Send File and Conference, which need the other
        // side online.
        QTest::newRow("offline") << RowMenu::Offline << "101111110";
        // On the user's own row Send File, View Log and Block are off.
        QTest::newRow("own") << RowMenu::Own << "101011011";
        // Only Block, which then unblocks, and Remove User are left.
        QTest::newRow("blocked") << RowMenu::Blocked << "000000110";
    }
    void enabledTable()
    {
        QFETCH(RowMenu, menu);
        QFETCH(QString, enabled);
        QCOMPARE(Row(menu), enabled);
    }

    // The text depends on the menu as well as the command: the same Block command reads
    // differently on a blocked row.
    void menuTexts()
    {
        using namespace ContactCommands;
        QCOMPARE(RowItemText(RowMenu::Offline, RowCommand::SendMessage), "Send Offline Message");
        QCOMPARE(RowItemText(RowMenu::Online, RowCommand::SendMessage), "Send Message");
        QCOMPARE(RowItemText(RowMenu::Blocked, RowCommand::Block), "Unblock User");
        QCOMPARE(RowItemText(RowMenu::Own, RowCommand::Block), "Block User");
        QCOMPARE(GroupItemText(GroupCommand::MessageGroup), "Message Entire Group");
    }

    void chooseMenu()
    {
        World w;
        const auto menu = [&w](const ContactEntry* e) { return w.m_pCommands->MenuFor(*e); };
        QCOMPARE(menu(w.Entry("ann@example.com", "Friends")), RowMenu::Online);
        QCOMPARE(menu(w.Entry("bob@example.com", "Friends")), RowMenu::Offline);
        // Bob's row under Offline Users gets the same menu as his row in a group.
        QCOMPARE(menu(w.OfflineEntry("bob@example.com")), RowMenu::Offline);
        // This contact is online too, so being the user's own row comes before being online.
        QCOMPARE(menu(w.Entry("me@example.com", "Work")), RowMenu::Own);
        // Blocked wins over own and online; an Offline Users row is never "online".
        w.m_list.BlockContact("ann@example.com", false);
        w.m_list.BlockContact("me@example.com", false);
        QCOMPARE(menu(w.Entry("ann@example.com", "Friends")), RowMenu::Blocked);
        QCOMPARE(menu(w.Entry("me@example.com", "Work")), RowMenu::Blocked);
    }

    // An item needs both the table's consent and its window. The first half takes windows away
    // from items the table allows; the end offers them all and checks an item the table refuses.
    void windowsNotOfferedDisableItems()
    {
        World w;
        w.m_ui.m_setMissing = {ContactWindow::Composer, ContactWindow::Conference,
                               ContactWindow::SendGroup};
        QVERIFY(!w.m_pCommands->IsRowItemEnabled(RowMenu::Online, RowCommand::SendMessage));
        QVERIFY(!w.m_pCommands->IsRowItemEnabled(RowMenu::Online, RowCommand::Conference));
        QVERIFY(w.m_pCommands->IsRowItemEnabled(RowMenu::Online, RowCommand::RemoveUser));
        QVERIFY(w.m_pCommands->IsRowItemEnabled(RowMenu::Blocked, RowCommand::Block));
        QVERIFY(!w.m_pCommands->IsGroupItemEnabled(GroupCommand::SendGroup));
        // Messaging a group goes through the composer, so it is off with it, while removing a
        // group needs no window.
        QVERIFY(!w.m_pCommands->IsGroupItemEnabled(GroupCommand::MessageGroup));
        QVERIFY(w.m_pCommands->IsGroupItemEnabled(GroupCommand::RemoveGroup));
        // A command whose window is missing opens nothing.
        w.m_pCommands->StartMessage(w.Ref("ann@example.com", "Friends"), QString());
        w.m_pCommands->Conference(w.Ref("ann@example.com", "Friends"));
        QVERIFY(w.m_hooks.m_listCalls.isEmpty());
        // Conference must not send its packets either when there is no window to hold the
        // conference.
        QVERIFY(w.m_session.m_listSent.isEmpty());
        // With every window offered the table alone decides.
        w.m_ui.m_setMissing.clear();
        QVERIFY(w.m_pCommands->IsRowItemEnabled(RowMenu::Online, RowCommand::SendFile));
        QVERIFY(!w.m_pCommands->IsRowItemEnabled(RowMenu::Offline, RowCommand::SendFile));
    }

    void startMessage()
    {
        World w;
        w.m_list.SetAway("ann@example.com", "at lunch");
        // Away: asked first; No stops.
        w.m_ui.m_bAnswerYes = false;
        w.m_pCommands->StartMessage(w.Ref("ann@example.com", "Friends"), "hi");
        QCOMPARE(w.m_ui.m_listAsked, QStringList{"away Ann ann@example.com at lunch"});
        QVERIFY(w.m_hooks.m_listCalls.isEmpty());
        w.m_ui.m_bAnswerYes = true;
        w.m_pCommands->StartMessage(w.Ref("ann@example.com", "Friends"), "hi");
        // The recording NewComposer also marks the composer as open, which the Ctrl step below
        // relies on.
        QCOMPARE(w.m_hooks.m_listCalls, QStringList{"compose [hi] ann@example.com"});

        // Ctrl with a composer open adds to it, without a new composer; offline contacts too.
        w.m_pCommands->SetCtrlDown(true);
        w.m_pCommands->StartMessage(w.Ref("bob@example.com", "Work"), "");
        // Bobby is the nickname in Work; in Friends he is Bob. The row that was used decides.
        QCOMPARE(w.m_hooks.m_listCalls.last(), "add bob@example.com Bobby");
        // Ctrl without a composer opens one.
        w.m_hooks.m_bComposerOpen = false;
        w.m_pCommands->StartMessage(w.Ref("bob@example.com", "Work"), "");
        QCOMPARE(w.m_hooks.m_listCalls.last(), "compose [] bob@example.com");
        // Three calls over the whole test: compose, add, compose. The message refused at the away
        // question added none.
        QCOMPARE(w.m_hooks.m_listCalls.size(), 3);
    }

    void startMessageRefused()
    {
        World w;
        w.m_list.BlockContact("ann@example.com", false);
        w.m_pCommands->StartMessage(w.Ref("ann@example.com", "Friends"), "");
        QVERIFY(w.m_hooks.m_listCalls.isEmpty());
        // A blocked contact stops the command before the question of signing on comes up.
        QCOMPARE(w.m_session.m_nSignOnAsked, 0);

        // Signed off: the login dialog instead, unless a reconnection is under way.
        w.m_session.m_bSignedOn = false;
        w.m_pCommands->StartMessage(w.Ref("bob@example.com", "Friends"), "");
        QCOMPARE(w.m_session.m_nSignOnAsked, 1);
        w.m_session.m_bReconnecting = true;
        w.m_pCommands->StartMessage(w.Ref("bob@example.com", "Friends"), "");
        // Still 1: the count rose for the first try, and the one made while reconnecting left it
        // alone.
        QCOMPARE(w.m_session.m_nSignOnAsked, 1);
        QVERIFY(w.m_hooks.m_listCalls.isEmpty());

        // A row that left the list while its menu was open does nothing.
        w.m_session.m_bSignedOn = true;
        // Taken while the row exists and used after it is gone. Bob stays in Work, so his address
        // is still known and only this row is missing; a lookup by address alone would wrongly
        // find him.
        const ContactRef gone = w.Ref("bob@example.com", "Friends");
        w.m_list.RemoveContact("bob@example.com", "Friends");
        w.m_pCommands->StartMessage(gone, "");
        QVERIFY(w.m_hooks.m_listCalls.isEmpty());
        // Nor is it removed, blocked or renamed: nothing would be sent for it.
        w.m_session.m_listSent.clear();
        for (RowCommand c : {RowCommand::RemoveUser, RowCommand::Block, RowCommand::UpdateNickname})
            w.m_pCommands->RunRowCommand(gone, c);
        // The list was cleared just before, so a packet found here could come only from the three
        // commands.
        QVERIFY(w.m_session.m_listSent.isEmpty());
        QVERIFY(!w.m_list.IsBlocked("bob@example.com"));
    }

    void removeUserFromOneGroup()
    {
        World w;
        w.m_pCommands->RemoveUser(w.Ref("bob@example.com", "Friends"));
        // The packet names the address and the one group, so the server keeps Bob in Work.
        QCOMPARE(w.m_session.m_listSent, QStringList{"DELETENAMES SERVER bob@example.com Friends"});
        // Removing someone from a single group asks nothing, unlike removal from all groups.
        QVERIFY(w.m_ui.m_listAsked.isEmpty());
        QVERIFY(!w.Entry("bob@example.com", "Friends"));
        QVERIFY(w.Entry("bob@example.com", "Work"));
        // The Offline Users row stays as long as some group still holds the contact.
        QVERIFY(w.OfflineEntry("bob@example.com"));
    }

    void removeUserFromAllGroups()
    {
        World w;
        // A row under Offline Users stands for the person in every group, which is why removing it
        // asks first.
        const ContactRef row = ContactRef::Of(*w.OfflineEntry("bob@example.com"));
        w.m_ui.m_bAnswerYes = false;
        w.m_pCommands->RemoveUser(row);
        QCOMPARE(w.m_ui.m_listAsked,
                 QStringList{"Are you sure?\r\nThis will remove this user from all your groups."});
        QVERIFY(w.m_session.m_listSent.isEmpty());

        w.m_ui.m_bAnswerYes = true;
        // The same reference works again, since answering No changed nothing.
        w.m_pCommands->RemoveUser(row);
        QCOMPARE(w.m_ui.m_listAsked.size(), 2);
        // One packet for each group that held Bob, not one for the person.
        QCOMPARE(w.m_session.m_listSent, QStringList({"DELETENAMES SERVER bob@example.com Friends",
                                                      "DELETENAMES SERVER bob@example.com Work"}));
        // With the last group gone, the Offline Users row goes as well.
        QVERIFY(w.m_list.EntriesOf("bob@example.com").isEmpty());
        QCOMPARE(w.m_session.m_listQueueStatus, QList<int>({1, 1}));
    }

    void removeGroup()
    {
        World w;
        // Someone who is in Friends only, to set against Bob, who is also in Work.
        w.Contact("Friends", "cy@example.com", "Cy");
        w.m_pCommands->RemoveGroup("Friends");
        // All members go in one packet as pairs of address and group; the group itself is deleted
        // by a second packet after it.
        QCOMPARE(w.m_session.m_listSent,
                 QStringList({"DELETENAMES SERVER ann@example.com Friends bob@example.com Friends "
                              "cy@example.com Friends",
                              "DELETEGROUPS SERVER Friends"}));
        QVERIFY(!w.m_list.FindGroup("Friends"));
        // Cy stood in no other group: gone from Offline Users too. Bob stays through Work.
        QVERIFY(w.m_list.EntriesOf("cy@example.com").isEmpty());
        QVERIFY(w.OfflineEntry("bob@example.com"));
    }

    // One command does both, choosing by the present state. Blocking belongs to the address and
    // not to the row: set from Bob's row in Friends, it is lifted from his row in Work.
    void blockAndUnblock()
    {
        World w;
        w.m_pCommands->RunRowCommand(w.Ref("bob@example.com", "Friends"), RowCommand::Block);
        QVERIFY(w.m_list.IsBlocked("bob@example.com"));
        w.m_pCommands->RunRowCommand(w.Ref("bob@example.com", "Work"), RowCommand::Block);
        QVERIFY(!w.m_list.IsBlocked("bob@example.com"));
        QCOMPARE(w.m_session.m_listSent, QStringList({"ADDBLOCKED SERVER bob@example.com",
                                                      "DELETEBLOCKED SERVER bob@example.com"}));
    }

    void updateNicknameWaits()
    {
        World w;
        w.m_pCommands->RunRowCommand(w.Ref("ann@example.com", "Friends"),
                                     RowCommand::UpdateNickname);
        QCOMPARE(w.m_session.m_listSent, QStringList{"UPDATENICKNAME SERVER ann@example.com"});
        // The session notes its wait dialog in the same list as the window calls, so this also
        // shows that no other window was opened.
        QCOMPARE(w.m_hooks.m_listCalls, QStringList{"wait"});
    }

    void conferences()
    {
        World w;
        w.m_pCommands->Conference(w.Ref("ann@example.com", "Friends"));
        // conf1 is what OpenConference returned, so the window has to open before either packet
        // can be built. The invitation is addressed in capitals, while the waiting list keeps the
        // address as it is in the contact list.
        QCOMPARE(w.m_session.m_listSent,
                 QStringList({"CHATWAITFOR SERVER conf1 ann@example.com Ann",
                              "CHATINVITE ANN@EXAMPLE.COM conf1 Me Private Conference"}));
        // On the own row: the window, no invitation.
        w.m_session.m_listSent.clear();
        // Opens a window all the same and so uses up conf2, which is why the next packets carry
        // conf3.
        w.m_pCommands->Conference(w.Ref("me@example.com", "Work"));
        QVERIFY(w.m_session.m_listSent.isEmpty());
        QCOMPARE(w.m_hooks.m_listCalls.last(), "conference Private Conference");

        // Group conference: online members but the user, with their nickname in this group.
        w.Contact("Work", "dee@example.com", "Dee", true);
        w.m_pCommands->GroupConference("Work");
        // Work holds Me, Bobby and Dee. Me is the user and Bobby is offline, so Dee alone is
        // invited.
        QCOMPARE(w.m_session.m_listSent,
                 QStringList({"CHATWAITFOR SERVER conf3 dee@example.com Dee",
                              "CHATINVITE DEE@EXAMPLE.COM conf3 Me Private Group Conference"}));
        // No one to invite: the window opens, nothing is sent.
        w.m_session.m_listSent.clear();
        w.m_pCommands->GroupConference("Friends");
        // With Ann gone, Friends has nobody online. The packets are cleared once more after this,
        // so the check sees only the second call.
        w.m_list.SetContactOffline("ann@example.com");
        w.m_session.m_listSent.clear();
        w.m_pCommands->GroupConference("Friends");
        QVERIFY(w.m_session.m_listSent.isEmpty());
        QCOMPARE(w.m_hooks.m_listCalls.last(), "conference Private Group Conference");
    }

    void groupHandOvers()
    {
        World w;
        w.m_pCommands->RunGroupCommand("Friends", GroupCommand::MessageGroup);
        w.m_pCommands->RunGroupCommand("Work", GroupCommand::SendGroup);
        w.m_pCommands->RunRowCommand(w.Ref("ann@example.com", "Friends"), RowCommand::SendEmail);
        w.m_pCommands->RunRowCommand(w.Ref("ann@example.com", "Friends"), RowCommand::ViewLog);
        w.m_pCommands->RunRowCommand(w.Ref("ann@example.com", "Friends"), RowCommand::ViewInfo);
        // The calls share one list, so their order is checked too. A message to a group includes
        // Bob, who is offline, where a group conference would leave him out; email goes through
        // the browser as a mailto address.
        QCOMPARE(w.m_hooks.m_listCalls,
                 QStringList({"compose [] ann@example.com,bob@example.com", "sendgroup Work 2",
                              "browse mailto:ann@example.com", "log ann@example.com",
                              "info ann@example.com"}));
    }

    void sendFileRemembersFolder()
    {
        QTemporaryDir home;
        // Set before the store is built, so that settings looked up through this variable land in
        // the temporary folder and not in the user's own.
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        CSettingsStore settings;
        World w;
        // Replaces the commands World built without a store. The store is declared before w, so it
        // outlives the commands that point to it.
        w.m_pCommands =
            std::make_unique<CContactCommands>(w.m_list, w.m_session, w.m_ui, w.m_browser, &settings);
        // Cancelled: nothing stored or offered.
        w.m_pCommands->SendFile(w.Ref("ann@example.com", "Friends"));
        QVERIFY(w.m_hooks.m_listCalls.isEmpty());
        w.m_ui.m_strChosenFile = "/tmp/some folder/notes.txt";
        w.m_pCommands->SendFile(w.Ref("ann@example.com", "Friends"));
        QCOMPARE(w.m_hooks.m_listCalls,
                 QStringList{"send ann@example.com /tmp/some folder/notes.txt"});
        w.m_pCommands->SendFile(w.Ref("ann@example.com", "Friends"));
        // Three calls, three starting folders: none at first, none again because the cancelled
        // call stored nothing, then the folder of the file chosen in the second.
        QCOMPARE(w.m_ui.m_listFolders, QStringList({"", "", "/tmp/some folder"}));
    }

    void contactDragFormat()
    {
        using namespace ContactCommands;
        QCOMPARE(ContactDragFormat(), "Quorvantis Name *");
        const QByteArray block = EncodeContactDrag("ann@example.com", QString::fromUtf8("Ännchen"));
        // The size stays the same however short the texts are, and it fits two texts of 127 bytes
        // with one more byte each: 2 * 128 = 256.
        QCOMPARE(block.size(), 256);
        const auto back = DecodeContactDrag(block);
        // Decoding can fail, so the result is checked before it is read.
        QVERIFY(back);
        QCOMPARE(back->first, "ann@example.com");
        QCOMPARE(back->second, QString::fromUtf8("Ännchen"));
        // Long texts are cut at 127 bytes without splitting a character.
        const QString longNick = QString(100, QChar(0x00e9)); // 200 bytes of UTF-8
        const auto cut = DecodeContactDrag(EncodeContactDrag("a@b", longNick));
        // Each character takes two bytes, so 63 of them fill 126. The 64th would need bytes 127
        // and 128 and is dropped whole.
        QCOMPARE(cut->second, QString(63, QChar(0x00e9)));
        // A block shorter than the fixed size is refused rather than read in part.
        QVERIFY(!DecodeContactDrag(QByteArray(12, 'x')));
    }
};

// Runs with a QCoreApplication, so no display is needed, but no test here may create a widget. The
// moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_GUILESS_MAIN(TestContactCommands)
#include "tst_ContactCommands.moc"
