// CHANGENICKNAME, the answer to "Update Nickname": every entry renamed, one CHANGENAMES with a
// triple per holding group (also when none holds it), and the wait ended.

#include "ContactFixtures.h"

#include "contacts/commands/NicknameUpdate.h"

#include <QTest>

class TestNicknameUpdate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Packet::SetVersion(QStringLiteral("3.00")); }
    void renamesEveryEntryAndStoresIt_data();
    void renamesEveryEntryAndStoresIt();
};

void TestNicknameUpdate::renamesEveryEntryAndStoresIt_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("sent");
    QTest::newRow("two groups") << "bob@example.com"
                                << "CHANGENAMES SERVER bob@example.com Robert Friends "
                                   "bob@example.com Robert Work";
    QTest::newRow("offline, one group") << "dan@example.com"
                                        << "CHANGENAMES SERVER dan@example.com Robert Work";
    QTest::newRow("in no group") << "zed@example.com"
                                 << "CHANGENAMES SERVER";
}

void TestNicknameUpdate::renamesEveryEntryAndStoresIt()
{
    QFETCH(QString, email);
    QFETCH(QString, sent);
    ContactWorld w;
    w.Group(QStringLiteral("Friends"));
    w.Group(QStringLiteral("Work"));
    w.Contact(QStringLiteral("Friends"), QStringLiteral("bob@example.com"), QStringLiteral("Bob"),
              true);
    w.Contact(QStringLiteral("Work"), QStringLiteral("bob@example.com"), QStringLiteral("Bobby"),
              true);
    w.Contact(QStringLiteral("Work"), QStringLiteral("dan@example.com"), QStringLiteral("Dan"));

    Packet answer;
    answer.AddHeader(QStringLiteral("me@example.com"), QStringLiteral("CHANGENICKNAME"));
    answer.AddStringParam(email);
    answer.AddStringParam(QStringLiteral("Robert"));
    const CNicknameUpdate update(w.m_session, w.m_list);
    QVERIFY(w.m_session.Deliver(answer)); // the handler is installed on the session

    QCOMPARE(w.m_session.m_listSent, QStringList{sent});
    QCOMPARE(w.m_session.m_listQueueStatus, QList<int>{1});
    QCOMPARE(w.m_session.m_nWaitsClosed, 1);
    // Every entry of the contact, the Offline Users one included, carries the new nickname.
    for (const ContactEntry* entry : w.m_list.EntriesOf(email))
        QCOMPARE(entry->m_strNickname, QStringLiteral("Robert"));
}

QTEST_GUILESS_MAIN(TestNicknameUpdate)
#include "tst_NicknameUpdate.moc"
