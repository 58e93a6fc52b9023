// Group exchange and name check rules: SENDGROUP out and in, the question, the confirmations,
// the additions a received group makes, and how a name check answer is read.

#include "ClientFakes.h"

#include "contacts/ContactList.h"
#include "contacts/editor/GroupExchange.h"
#include "contacts/editor/NameCheck.h"

#include <QTest>

using namespace GroupExchange;

// Checks the rules on both sides of an exchange without a server: messages built by the client are
// compared as text lines, and incoming ones are built by hand and passed to the readers. Each slot
// makes its own packets and lists.
class TestGroupExchangeRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the other slots, so the packet version is set before any
    // packet is built.
    void initTestCase() { Packet::SetVersion(QStringLiteral("3.00")); }

    void sendsOneMessagePerRecipient()
    {
        const QList<GroupMember> members = {
            {"a@x.org", "Ann"}, {"b@x.org", "Ben"}, {"c@x.org", "Cy"}};
        const auto packets = MakeSendGroups({"r1@x.org", "r2@x.org"}, "Pals", members);
        QCOMPARE(packets.size(), std::size_t(2));
        // Every recipient gets a complete message of its own. The address in the header comes out
        // in upper case, while the members' addresses keep their case.
        QCOMPARE(PacketLine(*packets[0]),
                 QStringLiteral("SENDGROUP R1@X.ORG Pals a@x.org Ann b@x.org Ben c@x.org Cy"));
        QCOMPARE(PacketLine(*packets[1]),
                 QStringLiteral("SENDGROUP R2@X.ORG Pals a@x.org Ann b@x.org Ben c@x.org Cy"));
        // The group name plus three address and nickname pairs. The recipient is part of the
        // header and is not counted.
        QCOMPARE(packets[1]->ParamCount(), 7);
    }

    void readsAReceivedGroup()
    {
        Packet in;
        // The header takes recipient, command and sender in that order; the sender is what later
        // appears in the question.
        in.AddHeader(QStringLiteral("me@x.org"), QStringLiteral("SENDGROUP"),
                     QStringLiteral("pal@x.org"));
        // After the name the parameters are read in pairs. The empty string is b's nickname and
        // must keep its place, or the following address would be taken for it.
        for (const char* s : {"Pals", "a@x.org", "Ann", "b@x.org", "", "odd@x.org"})
            in.AddStringParam(QString::fromLatin1(s));
        const ReceivedGroup group = ReadReceivedGroup(in);
        QCOMPARE(group.m_strSender, QStringLiteral("pal@x.org"));
        QCOMPARE(group.m_strName, QStringLiteral("Pals"));
        // An unpaired last parameter is left out; members are taken as they come.
        QCOMPARE(group.m_listMembers, QList<GroupMember>({{"a@x.org", "Ann"}, {"b@x.org", ""}}));

        // Only as many members as a list lets the user select are taken.
        Packet big;
        // Five pairs more than the limit are sent, each with an empty nickname, and the surplus is
        // dropped instead of the whole group being refused.
        big.AddHeader(QStringLiteral("me@x.org"), QStringLiteral("SENDGROUP"));
        big.AddStringParam(QStringLiteral("Many"));
        for (int i = 0; i < kMaxSelectedLines + 5; ++i) {
            big.AddStringParam(QStringLiteral("u%1@x.org").arg(i));
            big.AddStringParam(QString());
        }
        QCOMPARE(ReadReceivedGroup(big).m_listMembers.size(), kMaxSelectedLines);
    }

    void asksAndConfirms()
    {
        ReceivedGroup group{QStringLiteral("pal@x.org"), QStringLiteral("Friends"), {}};
        // With a nickname known, the address follows it in brackets; without one the address
        // stands alone. The texts also differ in the full stop after the group name, so both are
        // compared in full.
        QCOMPARE(AcceptQuestion(group, QStringLiteral("Pal")),
                 QStringLiteral("Pal (pal@x.org) is sending you\na group called Friends\n\n"
                                "Do you want to accept it?"));
        QCOMPARE(AcceptQuestion(group, QString()),
                 QStringLiteral("pal@x.org is sending you\na group called Friends.\n\n"
                                "Do you want to accept it?"));
        // The answer goes to the group's sender. The two spaces after the id mark an empty second
        // parameter, which puts the text at index 2, as the refusal below checks.
        QCOMPARE(PacketLine(*MakeConfirmation(group, true, QStringLiteral("id7"))),
                 QStringLiteral("MESSAGE PAL@X.ORG id7  Auto-Confirmation: I have added the "
                                "\"Friends\" group."));
        const auto refused = MakeConfirmation(group, false, QStringLiteral("id8"));
        QCOMPARE(refused->ParamCount(), 3);
        QCOMPARE(refused->GetStringAtIndex(2),
                 QStringLiteral("Auto-Confirmation: I did not add the \"Friends\" group."));
    }

    void addsTheChosenMembers()
    {
        CContactList list;
        list.SetState(2);
        list.AddGroup(QStringLiteral("Friends"), true);
        list.AddContact(QStringLiteral("Friends"), QStringLiteral("a@x.org"), QStringLiteral("Al"));
        // Merged into the existing group: the member already there keeps its entry, and is sent
        // again all the same.
        const auto packets =
            AddMembers(list, QStringLiteral("Friends"), {{"a@x.org", "Ann"}, {"b@x.org", "Ben"}});
        QCOMPARE(packets.size(), std::size_t(2));
        // The group is announced before its members, and is sent even though the list already has
        // it.
        QCOMPARE(PacketLine(*packets[0]), QStringLiteral("ADDGROUPS SERVER Friends 1"));
        // Members go out as triples of address, nickname and group in one message. For a the
        // received nickname Ann is sent, although the local entry remains Al.
        QCOMPARE(PacketLine(*packets[1]),
                 QStringLiteral("ADDNAMES SERVER a@x.org Ann Friends b@x.org Ben Friends"));
        QCOMPARE(
            list.FindContact(QStringLiteral("a@x.org"), QStringLiteral("Friends"))->m_strNickname,
            QStringLiteral("Al"));
        QVERIFY(list.FindContact(QStringLiteral("b@x.org"), QStringLiteral("Friends")));
    }

    void readsTheNameCheckAnswer_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<QString>("nickname");
        // Only the exact status FOUND means registered, and then the nickname comes from the
        // answer. In other answered cases it is the part before the first @: "a@b@c" gives "a",
        // and an address without @ gives nothing.
        QTest::newRow("registered") << "bo@x.org" << true << "FOUND" << true << "Bobo";
        QTest::newRow("unregistered") << "bo.b@x.org" << true << "NOTFOUND" << false << "bo.b";
        QTest::newRow("other status") << "a@b@c" << true << "found" << false << "a";
        QTest::newRow("no @") << "bob" << true << "" << false << "";
        // With no answer the result is marked as cancelled and offers no nickname, although the
        // address would yield one.
        QTest::newRow("cancelled") << "bo@x.org" << false << "" << false << "";
    }

    void readsTheNameCheckAnswer()
    {
        QFETCH(QString, email);
        QFETCH(bool, answered);
        QFETCH(QString, status);
        QFETCH(bool, registered);
        QFETCH(QString, nickname);
        Packet answer;
        answer.AddHeader(QStringLiteral("me@x.org"), QStringLiteral("CHECKNAMERESULT"));
        // The reader goes by position: status first, the nickname third, with an empty parameter
        // holding the place between them.
        answer.AddStringParam(status);
        answer.AddStringParam(QString());
        answer.AddStringParam(QStringLiteral("Bobo"));
        std::optional<NameCheckAnswer> read;
        if (answered)
            read = NameCheck::ReadAnswer(answer);
        // The first member of the result is the cancelled flag, hence the negation.
        QCOMPARE(NameCheck::Interpret(email, read),
                 (NameCheckResult{!answered, registered, nickname}));
    }

    void buildsTheNameCheckMessages()
    {
        QCOMPARE(PacketLine(*NameCheck::MakeCheckName(QStringLiteral("bo@x.org"))),
                 QStringLiteral("CHECKNAME SERVER bo@x.org"));
        // Unlike a sent group, which makes one message per recipient, all the addresses here share
        // a single message to the server.
        QCOMPARE(PacketLine(*NameCheck::MakeEmailNewPeople({"a@x.org", "b@x.org"})),
                 QStringLiteral("EMAILNEWPEOPLE SERVER a@x.org b@x.org"));
    }
};

// No widgets are involved, so the tests run without a display.
QTEST_GUILESS_MAIN(TestGroupExchangeRules)
#include "tst_GroupExchangeRules.moc"
