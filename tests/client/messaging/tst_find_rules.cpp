// Find and online users: patterns, FINDWITHONLINE, the results in list order, ONLINEUSERS
// and the messages "Add to Contact List" sends.

#include "messaging/FindRules.h"
#include "messaging/MessagingTexts.h"

#include <QtTest>

// Checks how search fields become the FINDWITHONLINE packet, how the answers are decoded into
// rows, and which packets adding an online user takes. Requests are inspected by parameter index,
// while responses are put together by hand in wire order and passed to the decoders. Both decoders
// return the entries in reverse order of arrival and drop an incomplete entry at the end. The
// slots are independent of one another and need neither a connection nor a window.
class TestFindRules : public QObject
{
    Q_OBJECT

private slots:
    void patterns_data();
    void patterns();
    void findWithOnline();
    void responseListsResultsLastFirst();
    void errorAndIncompleteResponses();
    void onlineUsers();
    void addOnlineUser();
};

void TestFindRules::patterns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    // An empty field must not turn into a pattern of bare wildcards, because a field left blank is
    // no search criterion.
    QTest::newRow("empty stays empty") << QString() << QString();
    QTest::newRow("plain") << QStringLiteral("ann") << QStringLiteral("%ann%");
    // The star becomes a percent sign first and the result is then wrapped in two more: "ab*" to
    // "ab%" to "%ab%%". The doubled sign at the end is kept.
    QTest::newRow("trailing wildcard") << QStringLiteral("ab*") << QStringLiteral("%ab%%");
    QTest::newRow("inner wildcard") << QStringLiteral("a*b") << QStringLiteral("%a%b%");
    // The text is not trimmed, so a single space counts as something to search for.
    QTest::newRow("space kept") << QStringLiteral(" ") << QStringLiteral("% %");
}

void TestFindRules::patterns()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QCOMPARE(MakeFindPattern(text), pattern);
}

void TestFindRules::findWithOnline()
{
    // With no field filled in there is no packet, and the caller has to test the pointer before
    // posting.
    QVERIFY(!MakeFindWithOnline({}));
    FindCriteria criteria;
    criteria.m_strNickname = QStringLiteral("ab*");
    const auto packet = MakeFindWithOnline(criteria);
    QVERIFY(packet);
    QCOMPARE(packet->m_strTo, QStringLiteral("SERVER"));
    QCOMPARE(packet->m_strCommand, QStringLiteral("FINDWITHONLINE"));
    // Four parameters go out although one field is filled, because the fields are told apart by
    // position. The nickname is the second, at index 1.
    QCOMPARE(packet->ParamCount(), 4);
    QCOMPARE(packet->GetStringAtIndex(0), QString());
    QCOMPARE(packet->GetStringAtIndex(1), QStringLiteral("%ab%%"));
    QCOMPARE(packet->GetStringAtIndex(2), QString());
    QCOMPARE(packet->GetStringAtIndex(3), QString());
    QCOMPARE(packet->m_listParams[0].m_nSize, 1); // an empty string still travels
}

namespace {
// Appends one result in wire order: address, nickname, first name, last name and the online
// number. The decoder depends on this group of five.
void AddResult(Packet& response, int n, int online)
{
    response.AddStringParam(QStringLiteral("u%1@x").arg(n));
    response.AddStringParam(QStringLiteral("nick%1").arg(n));
    response.AddStringParam(QStringLiteral("first%1").arg(n));
    response.AddStringParam(QStringLiteral("last%1").arg(n));
    response.AddLongParam(online);
}
} // namespace

void TestFindRules::responseListsResultsLastFirst()
{
    // The status comes first, then three results with the online numbers 1, 0 and 5. The 5 shows
    // that any nonzero number means online.
    Packet response;
    response.AddStringParam(QStringLiteral("OK"));
    AddResult(response, 1, 1);
    AddResult(response, 2, 0);
    AddResult(response, 3, 5);
    const FindResponse decoded = DecodeFindResponse(response);
    QCOMPARE(decoded.m_strStatus, QStringLiteral("OK"));
    QCOMPARE(decoded.m_results.size(), 3);
    QCOMPARE(MessagingText::ResultsCaption(int(decoded.m_results.size())),
             QStringLiteral("Results: 3"));
    // The result that arrived last is listed first. Its online number 5 has become true.
    const FindResult expectedFirst{QStringLiteral("u3@x"), QStringLiteral("nick3"),
                                   QStringLiteral("first3"), QStringLiteral("last3"), true};
    QCOMPARE(decoded.m_results[0], expectedFirst);
    QVERIFY(!decoded.m_results[1].m_bOnline);
    QCOMPARE(decoded.m_results[2].m_strEmail, QStringLiteral("u1@x"));
    QVERIFY(decoded.m_results[2].m_bOnline);
}

void TestFindRules::errorAndIncompleteResponses()
{
    // The result behind the status is complete, so the list can be empty just because the status
    // is ERROR.
    Packet error;
    error.AddStringParam(QStringLiteral("ERROR"));
    AddResult(error, 1, 1);
    QVERIFY(DecodeFindResponse(error).m_results.isEmpty());

    Packet partial;
    partial.AddStringParam(QStringLiteral("OK"));
    AddResult(partial, 1, 1);
    // These four strings lack the online number that would complete the group of five. The half
    // result is dropped and the one before it is kept.
    partial.AddStringParam(QStringLiteral("half@x"));
    partial.AddStringParam(QStringLiteral("half"));
    partial.AddStringParam(QStringLiteral("first"));
    partial.AddStringParam(QStringLiteral("last"));
    const FindResponse decoded = DecodeFindResponse(partial);
    QCOMPARE(decoded.m_results.size(), 1);
    QCOMPARE(decoded.m_results[0].m_strEmail, QStringLiteral("u1@x"));

    // A packet without even a status is decoded as no results.
    QVERIFY(DecodeFindResponse(Packet()).m_results.isEmpty());
}

void TestFindRules::onlineUsers()
{
    Packet list;
    for (const char* user : {"ann@x", "Ann", "bob@x", "Bob"}) {
        list.AddStringParam(QString::fromLatin1(user));
    }
    // A fifth string without its partner: the pairs give two users and this address is left out.
    list.AddStringParam(QStringLiteral("dangling@x"));
    const QList<OnlineUser> users = DecodeOnlineUsers(list);
    QCOMPARE(users, (QList<OnlineUser>{{QStringLiteral("bob@x"), QStringLiteral("Bob")},
                                       {QStringLiteral("ann@x"), QStringLiteral("Ann")}}));
    QCOMPARE(MessagingText::CountLabel(int(users.size())), QStringLiteral("Count: 2"));
    QCOMPARE(MakeBrowseOnline()->m_strCommand, QStringLiteral("BROWSEONLINE"));
}

void TestFindRules::addOnlineUser()
{
    const OnlineUser ann{QStringLiteral("ann@x"), QStringLiteral("Ann")};
    // Reduces a plan to its command names, so that the number of packets and their order are
    // compared in one step.
    auto commands = [](const AddOnlineUserPlan& plan) {
        QStringList words;
        for (const auto& packet : plan.m_packets) {
            words << packet->m_strCommand;
        }
        return words;
    };
    // The two flags tell whether the group exists and whether the user is already in it. With
    // neither true, the group has to be created before the name that refers to it is added.
    const AddOnlineUserPlan fresh = PlanAddOnlineUser(ann, QStringLiteral("Work"), false, false);
    QCOMPARE(commands(fresh), (QStringList{"ADDGROUPS", "ADDNAMES"}));
    QCOMPARE(fresh.m_packets[0]->GetStringAtIndex(0), QStringLiteral("Work"));
    QCOMPARE(fresh.m_packets[0]->GetLongAtIndex(1), 1);
    QCOMPARE(fresh.m_packets[1]->GetStringAtIndex(0), QStringLiteral("ann@x"));
    QCOMPARE(fresh.m_packets[1]->GetStringAtIndex(1), QStringLiteral("Ann"));
    QCOMPARE(fresh.m_packets[1]->GetStringAtIndex(2), QStringLiteral("Work"));

    // The group exists, so creating it is skipped and the name alone is sent.
    QCOMPARE(commands(PlanAddOnlineUser(ann, QStringLiteral("Work"), true, false)),
             QStringList{"ADDNAMES"});
    // For a user who is already in the group nothing is sent. The flag lets the caller tell this
    // from a plan with work to do.
    const AddOnlineUserPlan already = PlanAddOnlineUser(ann, QStringLiteral("Work"), true, true);
    QVERIFY(already.m_packets.empty());
    QVERIFY(already.m_bAlreadyInGroup);
}

// QtTest runs the private slots in the order of their declaration, here without a GUI application.
QTEST_GUILESS_MAIN(TestFindRules)
#include "tst_find_rules.moc"
